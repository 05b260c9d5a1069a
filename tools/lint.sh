#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over every .cpp under src/, in parallel, and
# fails on any finding. Usage: tools/lint.sh [BUILD_FOLDER] (default build/). The folder's
# compile_commands.json gives each file's flags; a folder without one is configured here.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
"$root/tools/setup.sh"

if [ ! -f "$build/compile_commands.json" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
fi
# moc's generated files must exist before a source that includes one is read: build the
# autogen targets of the programs and libraries in src/ (nothing is compiled).
autogen=$(cmake --build "$build" -- -t targets all | sed -n 's/^\([^:/ ]*_autogen\): .*/\1/p' |
          grep -Ev '(_tests|^tst_.*|_test_main)_autogen$' || true)
# shellcheck disable=SC2086
[ -z "$autogen" ] || cmake --build "$build" --target $autogen >/dev/null

# Every finding is an error (WarningsAsErrors in .clang-tidy); run-clang-tidy then exits non-zero.
run-clang-tidy-14 -p "$build" -j "$(nproc)" -quiet "^$root/src/.*\.cpp\$"
