#!/usr/bin/env bash
# Runs the whole test suite ROUNDS times (default 3) while stress-ng keeps every core busy, as
# CI does it: every test once, only the tests that cross the JACK server may try twice. A test
# that fails here depends on scheduling or on how long a sleep lasts.
#   tools/stress-tests.sh [ROUNDS] [-- CTEST_ARGS...]   e.g. tools/stress-tests.sh 5 -- -R midi
# KJ65_BUILD_DIR picks the build folder (default build/; build-sanitize/ for the sanitized suite).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=3
if [ $# -gt 0 ] && [ "$1" != "--" ]; then rounds=$1; shift; fi
[ "${1:-}" = "--" ] && shift
build=${KJ65_BUILD_DIR:-$root/build}

"$root/tools/setup.sh"
if ! command -v stress-ng >/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends stress-ng </dev/null
fi
[ -f "$build/CMakeCache.txt" ] || "$root/tools/build.sh" "$build"
cmake --build "$build"

# shellcheck source=tools/test-services.sh
source "$root/tools/test-services.sh"
if grep -q "KJ65_SANITIZE:BOOL=ON" "$build/CMakeCache.txt"; then
  stop_jack
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export LSAN_OPTIONS=suppressions=$root/tools/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
fi

# One CPU hog per core, for as long as the rounds run.
cores=$(nproc)
stress-ng --cpu "$cores" --cpu-method all --quiet &
stress_pid=$!
service_pids+=($stress_pid)
echo "stress-ng: $cores CPU workers (pid $stress_pid)"

failed=()
for round in $(seq "$rounds"); do
  echo "== Round $round of $rounds under full load"
  start=$(date +%s)
  status=0
  ctest --test-dir "$build" --output-on-failure --parallel "$cores" --timeout 900 --exclude-regex Jack "$@" || status=1
  ctest --test-dir "$build" --output-on-failure --timeout 900 --tests-regex Jack --repeat until-pass:2 "$@" || status=1
  echo "== Round $round: $([ $status -eq 0 ] && echo passed || echo FAILED) in $(( $(date +%s) - start )) s"
  [ $status -eq 0 ] || failed+=("$round")
done
[ ${#failed[@]} -eq 0 ] || { echo "Rounds that failed under load: ${failed[*]}" >&2; exit 1; }
echo "All $rounds rounds passed under full load."
