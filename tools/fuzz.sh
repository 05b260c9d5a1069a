#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build-fuzz/ and runs them over their corpus plus new inputs.
#   tools/fuzz.sh [TARGET|all] [SECONDS]   one target or all, SECONDS of new inputs each (default 60)
#   tools/fuzz.sh --ci                     as CI runs it: every target, 20 s each, a fixed seed
# A crash, a hang (an input that takes over 25 s), a sanitizer report, a broken property or an
# input that needs over 2048 MB in all or 512 MB in one allocation fails the run; the input is
# saved under build-fuzz/findings/. Inputs that reach new code go to build-fuzz/new-inputs/;
# copy the ones worth keeping (and every finding, once fixed) into tests/fuzz/corpus/<target>/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KJ65_FUZZ_BUILD_DIR:-$root/build-fuzz}
target=${1:-all}
seconds=${2:-60}
seed_args=()
if [ "$target" = "--ci" ]; then
  target=all
  seconds=20
  # The same seed every run: a slower machine explores less of the same path, never another one.
  seed_args=(-seed=6565)
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DKJ65_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target kj65_fuzzers

# Seeds beside each target's own corpus: the shipped files and the hostile-file corpus.
shared_seeds() {
  local editor=$root/data/editor_files hostile=$root/tests/data/hostile
  case $1 in
    fuzz_description_table|fuzz_description_roundtrip|fuzz_csv_line)
      echo "$editor"/*.kj6 "$root"/tests/editor/data/*.kj6 "$hostile"/* ;;
    fuzz_cc_files|fuzz_cc_csv_roundtrip) echo "$editor"/*.csv "$hostile"/* ;;
    fuzz_ini_values|fuzz_script_lines|fuzz_preset_file) echo "$hostile"/* ;;
    *) ;;
  esac
}
# Longest input per target: whole files for the loaders, a few exchanges for the links.
max_len() {
  case $1 in
    fuzz_preset_file) echo 70000 ;;  # 17 blocks of 4096 bytes
    fuzz_sysex|fuzz_serial_link|fuzz_csv_line) echo 8192 ;;
    *) echo 32768 ;;
  esac
}

if [ "$target" = all ]; then
  targets=$(cd "$build/fuzz" && ls fuzz_*)
else
  targets=$target
fi
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export QT_QPA_PLATFORM=offscreen
mkdir -p "$build/findings"
failed=()
for t in $targets; do
  corpus=$root/tests/fuzz/corpus/$t
  fresh=$build/new-inputs/$t
  mkdir -p "$corpus" "$fresh"
  seeds=$(mktemp -d)
  for f in $(shared_seeds "$t"); do [ -f "$f" ] && cp "$f" "$seeds/"; done
  echo "== $t: corpus, then ${seconds} s of new inputs"
  log=$build/findings/$t.log
  if "$build/fuzz/$t" "$fresh" "$corpus" "$seeds" "${seed_args[@]}" -max_total_time="$seconds" \
      -max_len="$(max_len "$t")" -timeout=25 -rss_limit_mb=2048 -malloc_limit_mb=512 \
      -artifact_prefix="$build/findings/$t-" -print_final_stats=1 >"$log" 2>&1; then
    grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb|cov: " "$log" | tail -3 | tr '\n' ' '
    echo
  else
    tail -60 "$log"
    failed+=("$t")
  fi
  rm -rf "$seeds"
done
[ ${#failed[@]} -eq 0 ] || { echo "Fuzz findings in: ${failed[*]} (inputs in $build/findings/)" >&2; exit 1; }
echo "No findings."
