#!/usr/bin/env bash
# metainfo_test.sh SOURCE WORK: the AppStream metadata with and without a screenshot address. The
# validator passes both; without an address it names no screenshot (no placeholder), with one
# it names each picture of docs/images/ under that address.
set -euo pipefail
source=$1 work=$2
command -v appstreamcli >/dev/null || { echo "appstreamcli is not installed: skipped (tools/setup.sh installs it)"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
mkdir -p "$work"

# address given | screenshots expected | address they are expected under
cases=(
  "||"
  "https://kj65.example.net/images/|4|https://kj65.example.net/images/"
  "http://kj65.example.net/a/b|4|http://kj65.example.net/a/b/"
)
for row in "${cases[@]}"; do
  IFS='|' read -r url count prefix <<<"$row"
  out=$work/metainfo.xml
  rm -f "$out"
  cmake "-DSCREENSHOT_URL=$url" "-DOUTPUT=$out" -P "$source/packaging/Metainfo.cmake" || fail "Metainfo.cmake with '$url'"
  appstreamcli validate --no-net "$out" || fail "validator on the metadata with '$url'"
  images=$(grep -o '<image>[^<]*</image>' "$out" | sed 's/<[^>]*>//g') || true
  [ "$(grep -c . <<<"$images")" -eq "${count:-0}" ] || fail "'$url': expected ${count:-0} screenshots, got: $images"
  for i in $images; do
    [[ $i == "$prefix"* ]] || fail "'$url': screenshot $i is not under $prefix"
    [ -f "$source/docs/images/${i#"$prefix"}" ] || fail "'$url': screenshot $i is not a picture of docs/images/"
  done
  grep -q '<project_license>GPL-3.0-or-later</project_license>' "$out" || fail "project licence"
done
# An address that is not a web address is refused, not written into the metadata.
! cmake -DSCREENSHOT_URL=kj65/images "-DOUTPUT=$work/bad.xml" -P "$source/packaging/Metainfo.cmake" 2>/dev/null ||
  fail "Metainfo.cmake took 'kj65/images' as a screenshot address"
