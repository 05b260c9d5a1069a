#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor on the virtual module.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh" "$root/build"
exec "$root/build/bin/KJ65_Editor" --virtual-module "$@"
