#!/usr/bin/env bash
# Usage: lintian.sh DEB-DIR
# Runs lintian on the .deb that the packaging.deb test made: any error or warning fails. Pedantic and
# informational tags are shown, and pass.
set -euo pipefail
dir=$1
command -v lintian >/dev/null || { echo "FAIL: lintian is missing (Debian package lintian)"; exit 1; }
debs=("$dir"/korvane_*.deb)
[ -f "${debs[0]}" ] || { echo "FAIL: no korvane_*.deb in $dir (the packaging.deb test makes it)"; exit 1; }
# Its notice about running as root goes to stderr and is no finding.
report=$(lintian --display-info --pedantic "${debs[0]}" 2>/dev/null) || true
[ -n "$report" ] && echo "$report"
if grep -q '^[EW]: ' <<<"$report"; then
    echo "FAIL: lintian reports errors or warnings for ${debs[0]}"
    exit 1
fi
echo "OK: lintian reports no error and no warning for ${debs[0]}"
