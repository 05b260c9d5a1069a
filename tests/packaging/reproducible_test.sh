#!/usr/bin/env bash
# reproducible_test.sh A.deb B.deb: two packages of the same commit (build_packages.sh) are the
# same bytes. When they are not, says what differs: the archive members, the file lists with
# modes, owners and times, the control files, or the checksums of the files' contents.
set -euo pipefail
a=$1 b=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

# Every time in the package is one time, the source's, not the clock's at packing.
times=$(dpkg-deb -c "$a" | awk '{ print $4, $5 }' | sort -u)
[ "$(wc -l <<<"$times")" -eq 1 ] || fail "the files of the package carry more than one time: $times"

[ "$(sha256sum <"$a")" = "$(sha256sum <"$b")" ] && { echo "same bytes: $(sha256sum <"$a" | cut -c1-16)..."; exit 0; }

describe() {  # what of a package can differ, one line each
  local deb=$1 dir
  dir=$(mktemp -d)
  ar tv "$deb" | sed 's/^/member: /'
  dpkg-deb -c "$deb" | sed 's/^/file: /'
  dpkg-deb -I "$deb" control md5sums | sed 's/^/control: /'
  dpkg-deb -x "$deb" "$dir"
  (cd "$dir" && find . -type f -print0 | sort -z | xargs -0 sha256sum | sed 's/^/content: /')
  rm -rf "$dir"
}
diff <(describe "$a") <(describe "$b") || true
fail "two packages of the same commit differ (lines above: < first, > second)"
