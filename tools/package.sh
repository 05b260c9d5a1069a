#!/usr/bin/env bash
# Builds the Debian package: installs what is missing, builds into build/ (the folder the other
# scripts use, so a second run only rebuilds what changed) and writes kj65_<version>_<arch>.deb
# into the folder given (default: the current folder). Install it with
#   sudo apt install ./kj65_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-.}" && cd "${1:-.}" && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh" "$root/build"
# The archive's members carry the mode of cpack's temporary files: a fixed umask keeps the package
# the same bytes for every packager (its times are the commit's, see packaging/).
umask 022
cpack --config "$root/build/CPackConfig.cmake" -B "$root/build/package" >/dev/null
for deb in "$root"/build/package/kj65_*.deb; do
  mv -f "$deb" "$out/"
  echo "$out/$(basename "$deb")"
done
