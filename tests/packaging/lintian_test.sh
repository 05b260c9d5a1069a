#!/usr/bin/env bash
# lintian_test.sh DEB: Debian's package checker on the package, as a distribution's packager runs
# it. Fails on any error or warning it does not find overridden, on an override that no longer
# matches anything, and on an override in the package without a reason (a comment above it).
set -euo pipefail
deb=$1
command -v lintian >/dev/null || { echo "lintian is not installed: skipped (tools/setup.sh installs it)"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

# Overridden tags are shown with their reasons ("N:" lines above each "O:" line). lintian's own
# --fail-on counts shown overrides as failures, so its verdict is read from the tags it prints.
report=$(lintian --display-info --show-overrides --fail-on none "$(readlink -f "$deb")" 2>&1) ||
  { echo "$report"; fail "lintian did not run"; }
echo "$report"
! grep -E '^[EW]: ' <<<"$report" >/dev/null || fail "lintian found errors or warnings"
! grep -E -- '^.: [^ ]+ (unused|mismatched)-override ' <<<"$report" >/dev/null ||
  fail "an override matches no tag, or matches it wrongly"

# Every override line of the package has a comment above it, the reason lintian shows with it.
overrides=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/lintian/overrides/kj65)
awk '/^[[:space:]]*#/ { reason = 1; next }
     /^[[:space:]]*$/ { reason = 0; next }
     !reason { print "override without a reason: " $0; bad = 1 }
     END { exit bad }' <<<"$overrides" || fail "an override has no reason"
