# Sourced by the scripts that run the test suite: starts the services the tests use when none
# runs (a virtual X server, a JACK server on the dummy driver) and stops them on exit.
# After sourcing: DISPLAY is set when Xvfb could start one, jack_pid names the JACK server this
# script started (empty when one ran already or jackd is missing).

service_pids=()
stop_test_services() { for p in "${service_pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap stop_test_services EXIT

# A virtual X server, for the tests that run the programs on a real display.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  Xvfb :87 -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  service_pids+=($!)
  export DISPLAY=:87
fi

# A JACK server on the dummy driver, for the tests that cross a real MIDI stack.
export JACK_NO_AUDIO_RESERVATION=1
jack_pid=""
if command -v jackd >/dev/null && ! jack_lsp >/dev/null 2>&1; then
  jackd --no-realtime -d dummy -r 48000 -p 256 >/dev/null 2>&1 &
  jack_pid=$!
  service_pids+=($jack_pid)
fi

# Stops the JACK server this script started: a sanitized client in the JACK graph answers the
# server's cycles so slowly that every client waits for the server's time-outs.
stop_jack() {
  if [ -n "$jack_pid" ]; then
    kill "$jack_pid" 2>/dev/null || true
    wait "$jack_pid" 2>/dev/null || true
    jack_pid=""
  fi
}

# Waits until the JACK server answers (at most 30 s); the tests skip without one.
for _ in $(seq 60); do
  [ -z "$jack_pid" ] && break
  jack_lsp >/dev/null 2>&1 && break
  sleep 0.5
done
