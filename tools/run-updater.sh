#!/usr/bin/env bash
# Installs what is missing, builds, and starts the updater on the virtual module with the demo
# update files.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh" "$root/build"
exec "$root/build/bin/KJ65_Updater" --virtual-module "$@"
