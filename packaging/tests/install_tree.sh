#!/usr/bin/env bash
# Usage: install_tree.sh BUILD-DIR SCRATCH-DIR
# `cmake --install` puts the program, its desktop files and icons under the prefix, and nothing else.
set -euo pipefail
build=$1 prefix=$2
source "$(dirname "$0")/expected_files.sh"
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
fail=0
for f in "${korvane_expected_files[@]}"; do
    [ -f "$prefix/$f" ] || { echo "FAIL: missing $prefix/$f"; fail=1; }
done
for program in korvane korvane-vnc; do
    [ -x "$prefix/bin/$program" ] || { echo "FAIL: $prefix/bin/$program is not executable"; fail=1; }
done
[ "$(readlink "$prefix/share/man/man1/korvane-vnc.1.gz")" = korvane.1.gz ] ||
    { echo "FAIL: korvane-vnc's manual page is not a link to korvane's"; fail=1; }
extra=$(cd "$prefix" && find . -type f | sed 's:^\./::' | sort | comm -23 - <(printf '%s\n' "${korvane_expected_files[@]}" | sort))
[ -z "$extra" ] || { echo "FAIL: unexpected files installed:"; echo "$extra"; fail=1; }
cmp -s "$prefix/share/icons/hicolor/16x16/apps/org.korvane.Korvane.png" "$(dirname "$0")/../icons/korvane-16.png" ||
    { echo "FAIL: the 16 px theme icon is not korvane-16.png"; fail=1; }
[ $fail -eq 0 ] && echo "OK: ${#korvane_expected_files[@]} files installed under $prefix"
exit $fail
