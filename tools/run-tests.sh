#!/usr/bin/env bash
# Installs what is missing, builds and runs, in this order: the whole test suite as built;
# clang-tidy over src/; the tests that cross threads with ThreadSanitizer; the whole suite with
# AddressSanitizer and UndefinedBehaviorSanitizer; every fuzz target over its corpus plus 20 s of
# new inputs. Starts the X server and the JACK server the tests use when none runs. Fails when any
# test, clang-tidy finding, sanitizer or fuzz target fails. Prints each stage's time at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
# shellcheck source=tools/test-services.sh
source "$root/tools/test-services.sh"

jobs=$(nproc)
times=()
stage_start=0
begin() { stage_start=$(date +%s); echo "== $1"; }
end() { times+=("$1: $(( $(date +%s) - stage_start )) s"); }
trap 'stop_test_services; printf "%s\n" "${times[@]}"' EXIT

begin "plain build and tests"
"$root/tools/build.sh" "$root/build"
# Every test runs once and a failure fails the run; only the tests that cross the JACK server
# (their names contain "Jack") get a second try, because they depend on a system service whose
# timing a loaded machine can upset. Their first failure stays in the output.
status=0
ctest --test-dir "$root/build" --output-on-failure --parallel "$jobs" --timeout 600 --exclude-regex Jack || status=1
ctest --test-dir "$root/build" --output-on-failure --timeout 600 --tests-regex Jack --repeat until-pass:2 || status=1
[ "$status" -eq 0 ] || { echo "Tests failed in the plain build." >&2; exit 1; }
end "plain"

begin "clang-tidy over src/"
"$root/tools/lint.sh" "$root/build"
end "lint"

begin "ThreadSanitizer: the tests that cross threads"
# The programs whose tests hand data between threads: the MIDI input thread and the in-process
# MIDI pair, the virtual module's own threads, the serial pty tests. The tests that cross JACK are
# left out here as in the sanitizer run: instrumented clients answer the JACK server's cycles so
# slowly that the link's own time-outs end every exchange; the plain run has them.
tsan_programs=(midi_tests link_core_tests sim_core_tests serial_integration_tests)
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DKJ65_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build-tsan" --parallel "$jobs" --target "${tsan_programs[@]}"
# Each test carries its program's name as a label. Every test runs in its own process: Qt's
# QProcess starts programs in a way ThreadSanitizer cannot follow, which must not spill into
# the next test.
tsan_labels="^($(IFS='|'; echo "${tsan_programs[*]}"))\$"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tools/tsan.supp"
ctest --test-dir "$root/build-tsan" --output-on-failure --parallel "$jobs" --timeout 900 \
  --label-regex "$tsan_labels" --exclude-regex Jack || status=1
unset TSAN_OPTIONS
[ "$status" -eq 0 ] || { echo "Tests failed under ThreadSanitizer." >&2; exit 1; }
end "tsan"

begin "AddressSanitizer and UndefinedBehaviorSanitizer"
"$root/tools/build.sh" "$root/build-sanitize" -DKJ65_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
# The tests that cross JACK run in the plain build only: a sanitized client in the JACK
# graph answers the server's cycles so slowly that every client waits for the server's time-outs.
# Without a server the sanitized programs do not join one either.
stop_jack
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$root/tools/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# A sanitizer report is never retried: a race or leak that shows once is a fault.
ctest --test-dir "$root/build-sanitize" --output-on-failure --parallel "$jobs" --timeout 900 --exclude-regex Jack
end "sanitized"

begin "fuzz targets: corpus and 20 s of new inputs each"
"$root/tools/fuzz.sh" --ci
end "fuzz"
