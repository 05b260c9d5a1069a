#!/usr/bin/env bash
# Renews the user guide's pictures of the windows: starts each program on the virtual module
# under a virtual X server, walks through its windows as the table below says, and writes
# docs/images/<name>.png.
# Usage: tools/screenshots.sh [BUILD_FOLDER] (default: build); DISPLAY_NUMBER picks the display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build}/bin
out=$root/docs/images
display=:${DISPLAY_NUMBER:-96}
for tool in Xvfb xdpyinfo xdotool import; do
  command -v "$tool" >/dev/null ||
    { echo "screenshots.sh: $tool is missing (apt-get install xvfb x11-utils xdotool imagemagick)" >&2; exit 1; }
done

# One row per program: the program, then its steps, each acting on the current window (at first
# the program's first window):
#   key:KEYS       keys as xdotool names them (the windows' shortcuts: ctrl+n is "Connect")
#   click:X,Y      a click at X,Y in the window (for a button without a shortcut)
#   wait:REGEX     wait for a visible window whose title matches; it becomes the current one
#   main           the program's first window becomes the current one again
#   sleep:SECONDS  let timers and replies fill the fields
#   shot:NAME      the current window into docs/images/NAME.png
# In the port dialog, Return is "OK": it takes the virtual module's ports, selected for you.
shots=(
  "KJ65_Editor|sleep:3|shot:editor|key:ctrl+m|wait:^KJ6.5 Custom CC Set Editor$|sleep:2|shot:cc-editor|main|key:ctrl+p|wait:^KJ6.5 Preset Mover$|sleep:2|shot:preset-mover"
  "KJ65_Panel|sleep:1|click:61,66|wait:^Select USB Device$|key:Return|main|sleep:3|shot:panel"
  "KJ65_Updater|key:ctrl+n|wait:^Select USB Device$|sleep:1|shot:port-dialog|key:Return|main|sleep:2|shot:updater|key:ctrl+l|wait:^Log Window$|sleep:1|shot:log-window"
)

# Settings and user files of a scratch home, so saved window positions do not move the windows.
home=$(mktemp -d)
pids=()
# Waits for each process it ends, so a second run does not meet an X server still going down.
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$home"
}
trap cleanup EXIT

if xdpyinfo -display "$display" >/dev/null 2>&1; then
  echo "screenshots.sh: display $display is in use; choose another with DISPLAY_NUMBER" >&2
  exit 1
fi
# -noreset: without it the server resets when its last client leaves (the readiness probe
# below), and a program that connects during the reset fails to start.
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp -noreset >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo -display "$display" >/dev/null 2>&1 || { echo "screenshots.sh: Xvfb did not start on $display" >&2; exit 1; }
export DISPLAY=$display HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share
# No MIDI system (the name matches none): the port lists show the virtual module's ports alone,
# not whatever ports this computer has, and no JACK or ALSA client comes and goes.
export KJ65_MIDI_API=none

# wait_for WHAT COMMAND...: the first window COMMAND finds within ten seconds.
wait_for() {
  local what=$1 found=
  shift
  for _ in $(seq 100); do
    found=$("$@" 2>/dev/null | head -1 || true)
    [ -n "$found" ] && { echo "$found"; return; }
    sleep 0.1
  done
  echo "screenshots.sh: no window: $what" >&2
  exit 1
}

mkdir -p "$out"
for row in "${shots[@]}"; do
  IFS='|' read -r -a steps <<<"$row"
  program=${steps[0]}
  "$bin/$program" --virtual-module >"$home/$program.log" 2>&1 &
  pid=$!
  pids+=($pid)
  main=$(wait_for "$program" xdotool search --onlyvisible --pid "$pid") || { cat "$home/$program.log" >&2; exit 1; }
  window=$main
  for step in "${steps[@]:1}"; do
    case $step in
      key:*) xdotool windowfocus --sync "$window" key "${step#key:}" ;;
      click:*) xdotool mousemove --window "$window" $(echo "${step#click:}" | tr , " ") click 1 ;;
      wait:*) window=$(wait_for "${step#wait:}" xdotool search --onlyvisible --name "${step#wait:}") ;;
      main) window=$main ;;
      sleep:*) sleep "${step#sleep:}" ;;
      shot:*)
        import -window "$window" "$out/${step#shot:}.png"
        echo "$out/${step#shot:}.png: $(xdotool getwindowname "$window")" ;;
      *) echo "screenshots.sh: unknown step $step" >&2; exit 1 ;;
    esac
  done
  kill "$pid"
  status=0
  wait "$pid" 2>/dev/null || status=$?
  [ "$status" -eq 0 ] || { echo "screenshots.sh: $program ended with status $status:" >&2; cat "$home/$program.log" >&2; }
done
