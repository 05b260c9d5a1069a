#!/usr/bin/env bash
# Renews the user guide's pictures of the windows: starts each program on the virtual module
# under a virtual X server, waits until its window is up, and writes docs/images/<name>.png.
# Usage: tools/screenshots.sh [BUILD_FOLDER] (default: build); DISPLAY_NUMBER picks the display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build}/bin
out=$root/docs/images
display=:${DISPLAY_NUMBER:-96}
for tool in Xvfb xdpyinfo xdotool import; do
  command -v "$tool" >/dev/null || { echo "screenshots.sh: $tool is missing (apt-get install xvfb x11-utils xdotool imagemagick)" >&2; exit 1; }
done

# Settings and user files of a scratch home, so saved window positions do not move the windows.
home=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$home"; }
trap cleanup EXIT

Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY=$display HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share

# program | picture | where "Connect" is in the window, x,y (empty: the picture shows the window as
# it starts) | picture of the port dialog. A click on "Connect" opens the port dialog, whose OK
# takes the virtual module's ports.
shots=(
  "KJ65_Editor|editor||"
  "KJ65_Panel|panel||"
  "KJ65_Updater|updater|55,40|port-dialog"
)
mkdir -p "$out"
for row in "${shots[@]}"; do
  IFS='|' read -r program picture connect dialog_picture <<<"$row"
  "$bin/$program" --virtual-module >/dev/null 2>&1 &
  pid=$!
  pids+=($pid)
  window=
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "screenshots.sh: no window of $program" >&2; exit 1; }
  sleep 1
  if [ -n "$connect" ]; then
    xdotool mousemove --window "$window" "${connect%,*}" "${connect#*,}" click 1
    dialog=
    for _ in $(seq 50); do
      dialog=$(xdotool search --onlyvisible --name "^Select USB Device\$" 2>/dev/null | head -1 || true)
      [ -n "$dialog" ] && break
      sleep 0.1
    done
    [ -n "$dialog" ] || { echo "screenshots.sh: $program opened no port dialog" >&2; exit 1; }
    if [ -n "$dialog_picture" ]; then
      sleep 0.5
      import -window "$dialog" "$out/$dialog_picture.png"
      echo "$out/$dialog_picture.png: Select USB Device"
    fi
    xdotool key Return
  fi
  sleep 2  # the connect and the first timer ticks fill the fields
  import -window "$window" "$out/$picture.png"
  echo "$out/$picture.png: $(xdotool getwindowname "$window")"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
done
