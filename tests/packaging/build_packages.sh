#!/usr/bin/env bash
# build_packages.sh BUILD WORK: packs the Debian package of BUILD twice with cpack, into WORK/a and
# WORK/b, for the package tests. Between the two, the files the package takes from the build are
# made newer and the time zone changes, so a time of the build or of the clock that leaks into
# the package makes the two differ. Both pack with umask 022, as
# tools/package.sh does: the archive members carry the mode of cpack's own temporary files.
set -euo pipefail
build=$1 work=$2
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped (tools/setup.sh installs it)"; exit 77; }
done
umask 022
rm -rf "$work"
mkdir -p "$work"
pack() {
  local out=$work/$1
  TZ=$2 cpack --config "$build/CPackConfig.cmake" -B "$out" >"$work/cpack-$1.log" 2>&1 ||
    { cat "$work/cpack-$1.log"; echo "FAIL: cpack" >&2; exit 1; }
  local debs=("$out"/kj65_*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: one kj65_*.deb expected, got: ${debs[*]}" >&2; exit 1; }
  ln -sf "${debs[0]}" "$out/kj65.deb"
}
start=$(date +%s)
pack a UTC
# cpack takes the build as it stands (it does not rebuild); the files it takes from the build
# get the time of now, as a rebuild would leave them. Data files are copies of the source's.
find "$build/packaging" "$build/src/apps" -maxdepth 2 -type f \( -name '*.gz' -o -name copyright \
  -o -name '*.xml' -o -name '*.desktop' -o -name kj65 \) -exec touch {} +
touch "$build"/bin/KJ65_Editor "$build"/bin/KJ65_Panel "$build"/bin/KJ65_Updater "$build"/bin/kj65 "$build"/bin/kj65-sim
pack b Asia/Tokyo
echo "two packages in $(( $(date +%s) - start )) s"
