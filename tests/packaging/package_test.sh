#!/usr/bin/env bash
# package_test.sh DEB WORK VERSION MAINTAINER: unpacks the Debian package (build_packages.sh) into a
# scratch root under WORK and checks what a user gets: the files in their places, dependencies
# computed from the programs, the maintainer set in one place, man pages that render, the
# completion, and kj65 running from there on the shared data it installs.
set -euo pipefail
deb=$(readlink -f "$1") work=$2 version=$3 maintainer=$4
for tool in dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped (tools/setup.sh installs it)"; exit 77; }
done
fail() { echo "FAIL: $*" >&2; exit 1; }
# Outputs are taken whole before they are matched: "cmd | grep -q" fails under pipefail when grep
# stops reading early and cmd gets SIGPIPE.

rm -rf "$work"
mkdir -p "$work/home"

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version), not $version"
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libqt6core6* && $depends == *libqt6widgets6* && $depends == *libc6* ]] ||
  fail "dependencies not computed from the programs: '$depends'"
[[ $(dpkg-deb -f "$deb" Description) == *tonewheel-organ* ]] || fail "description"
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] || fail "Maintainer '$(dpkg-deb -f "$deb" Maintainer)', not '$maintainer'"

root=$work/root
dpkg-deb -x "$deb" "$root"
shipped=(
  usr/bin/KJ65_Editor usr/bin/KJ65_Panel usr/bin/KJ65_Updater usr/bin/kj65 usr/bin/kj65-sim
  usr/share/applications/com.veltrano.KJ65_Editor.desktop
  usr/share/applications/com.veltrano.KJ65_Panel.desktop
  usr/share/applications/com.veltrano.KJ65_Updater.desktop
  usr/share/icons/hicolor/scalable/apps/com.veltrano.KJ65.svg
  usr/share/metainfo/com.veltrano.KJ65_Editor.metainfo.xml
  usr/share/man/man1/kj65.1.gz usr/share/man/man1/kj65-sim.1.gz usr/share/man/man1/KJ65_Editor.1.gz
  usr/share/man/man1/KJ65_Panel.1.gz usr/share/man/man1/KJ65_Updater.1.gz
  usr/share/bash-completion/completions/kj65
  usr/lib/udev/rules.d/60-kj65-ftdi.rules
  usr/share/kj65/editor_files/KJ65_EditArrDesc.kj6
  usr/share/doc/kj65/user-guide.md
  usr/share/doc/kj65/copyright usr/share/doc/kj65/changelog.gz usr/share/lintian/overrides/kj65
)
for f in "${shipped[@]}"; do [ -f "$root/$f" ] || fail "$f is not in the package"; done
for f in kj65-make-samples kj65-make-completion kj65-bench-serial kj65-bench-midi; do
  [ ! -e "$root/usr/bin/$f" ] || fail "build tool $f is in the package"
done
# Every screenshot the AppStream metadata names (when an address is set) is a picture the package
# ships, and no placeholder address ships anywhere.
images=$(grep -o '<image>[^<]*</image>' "$root/usr/share/metainfo/com.veltrano.KJ65_Editor.metainfo.xml" |
         sed 's#.*/\([^/<]*\)</image>#\1#') || true
for i in $images; do [ -f "$root/usr/share/doc/kj65/images/$i" ] || fail "screenshot $i is not in the package"; done
# ... and every menu entry and program it names is in the package too.
names() { grep -o "<$1[^>]*>[^<]*</$1>" "$root/usr/share/metainfo/com.veltrano.KJ65_Editor.metainfo.xml" | sed 's/<[^>]*>//g'; }
for d in $(names launchable); do [ -f "$root/usr/share/applications/$d" ] || fail "AppStream names $d, not in the package"; done
for b in $(names binary); do [ -x "$root/usr/bin/$b" ] || fail "AppStream names the program $b, not in the package"; done
placeholders=$(grep -rlIE 'https?://(www\.)?example\.(org|com|net)' "$root" || true)
[ -z "$placeholders" ] || fail "placeholder addresses in: $placeholders"
grep -q 'ATTRS{idVendor}=="0403".*TAG+="uaccess"' "$root/usr/lib/udev/rules.d/60-kj65-ftdi.rules" || fail "udev rule"

if command -v man >/dev/null; then
  for page in kj65 kj65-sim KJ65_Editor KJ65_Panel KJ65_Updater; do
    rendered=$(MANWIDTH=100 man -l "$root/usr/share/man/man1/$page.1.gz" 2>/dev/null)
    grep -q "^ *$page - " <<<"$rendered" || fail "man page of $page does not render"
  done
fi
# The maintainer is the one of the package in every document that names one.
[[ $(zcat "$root/usr/share/doc/kj65/changelog.gz") == "kj65 ($version) "*" -- $maintainer  "* ]] ||
  fail "changelog: its newest entry is not $version by $maintainer"
copyright=$(cat "$root/usr/share/doc/kj65/copyright")
[[ $copyright == *"Upstream-Contact: $maintainer"* && $copyright == *"License: GPL-3+"* ]] || fail "copyright file"
[[ $(bash -c "source '$root/usr/share/bash-completion/completions/kj65' && complete -p kj65") == *"-F _kj65 kj65"* ]] ||
  fail "completion not registered for kj65"

# The programs run from the scratch root on the data it installed (the installed layout). The
# layout is under test here, not a MIDI system: ALSA, which fails at once where it is missing,
# keeps the state of a JACK server (a busy or hung one blocks a client that joins) out of it.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export KJ65_MIDI_API=alsa
[ "$("$root/usr/bin/kj65" --version)" = "kj65 $version" ] || fail "kj65 --version"
"$root/usr/bin/kj65" --virtual-module info >"$work/info.txt" || fail "kj65 --virtual-module info"
grep -q "^FirmwareVersionStr: " "$work/info.txt" || fail "kj65 info printed no board: $(cat "$work/info.txt")"
"$root/usr/bin/kj65" --virtual-module save-ini -o "$work/all.ini" 2>"$work/save-ini.log" ||
  { cat "$work/save-ini.log"; fail "kj65 save-ini on the installed description table"; }
[[ $("$root/usr/bin/kj65-sim" --help) == *"virtual KJ6.5 module"* ]] || fail "kj65-sim --help"
echo "$(basename "$deb"): $(du -h "$deb" | cut -f1), Depends: $depends"
