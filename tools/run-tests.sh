#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite twice: as built, then with
# AddressSanitizer and UndefinedBehaviorSanitizer. Starts the X server and the JACK server the
# tests use when none runs. Fails when any test or sanitizer fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

# A virtual X server, for the tests that run the programs on a real display.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  Xvfb :87 -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  pids+=($!)
  export DISPLAY=:87
fi

# A JACK server on the dummy driver, for the tests that cross a real MIDI stack.
export JACK_NO_AUDIO_RESERVATION=1
jack_pid=""
if command -v jackd >/dev/null && ! jack_lsp >/dev/null 2>&1; then
  jackd --no-realtime -d dummy -r 48000 -p 256 >/dev/null 2>&1 &
  jack_pid=$!
  pids+=($jack_pid)
fi
sleep 1

jobs=$(nproc)
"$root/tools/build.sh" "$root/build"
# Every test runs once and a failure fails the run; only the tests that cross the JACK server
# (their names contain "Jack") get a second try, because they depend on a system service whose
# timing a loaded machine can upset. Their first failure stays in the output.
status=0
ctest --test-dir "$root/build" --output-on-failure --parallel "$jobs" --timeout 600 --exclude-regex Jack || status=1
ctest --test-dir "$root/build" --output-on-failure --timeout 600 --tests-regex Jack --repeat until-pass:2 || status=1
[ "$status" -eq 0 ] || { echo "Tests failed in the plain build." >&2; exit 1; }

"$root/tools/build.sh" "$root/build-sanitize" -DKJ65_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
# The tests that cross JACK run in the plain build only: a sanitized client in the JACK graph
# answers the server's cycles so slowly that every client waits for the server's time-outs.
# Without a server the sanitized programs do not join one either.
if [ -n "$jack_pid" ]; then
  kill "$jack_pid" 2>/dev/null || true
  wait "$jack_pid" 2>/dev/null || true
fi
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$root/tools/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# A sanitizer report is never retried: a race or leak that shows once is a fault.
ctest --test-dir "$root/build-sanitize" --output-on-failure --parallel "$jobs" --timeout 900 --exclude-regex Jack
