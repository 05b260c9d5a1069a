#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libgl-dev
  librtmidi-dev libgtest-dev libgmock-dev libcli11-dev
  xvfb xauth jackd2 fonts-dejavu-core python3
  dpkg-dev help2man man-db appstream desktop-file-utils lintian git
  clang libclang-rt-14-dev llvm clang-tidy
)
# clang and its runtime build the fuzz targets (libFuzzer); llvm-symbolizer names the frames of
# the sanitizers' reports; clang-tidy (14, with run-clang-tidy-14) is tools/lint.sh's static
# analysis. gcc's ThreadSanitizer runtime comes with build-essential.

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
