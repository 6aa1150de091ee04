#!/usr/bin/env bash
# The Windows zip as a user receives it: korvane.exe (stripped, needing no DLL but Windows' own) and
# its read-me and licence with Windows' line ends, nothing else.
# Usage: zip.sh BUILD_DIR OBJDUMP NM
set -euo pipefail
build=$1 objdump=$2 nm=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G ZIP -B "$work/package") >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
zip=$(find "$work/package" -maxdepth 1 -name 'korvane-*-win64.zip')
[ -n "$zip" ] || fail "no korvane-*-win64.zip made: $(ls "$work/package")"
top=$(basename "$zip" .zip)
entries=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
[ "$entries" = "$(printf '%s\n' "$top/LICENSE.txt" "$top/README.txt" "$top/korvane.exe")" ] ||
    fail "the zip holds:
$entries"
unzip -q "$zip" -d "$work/unpacked"
cd "$work/unpacked/$top"

for text in README.txt LICENSE.txt; do
    [ "$(grep -c $'\r$' "$text")" -eq "$(wc -l <"$text")" ] || fail "$text has lines without CR LF"
done
# The MinGW runtime and Qt are linked in: a DLL of theirs would have to lie beside the program.
dlls=$("$objdump" -p korvane.exe | sed -n 's/^\s*DLL Name: //p')
[ -n "$dlls" ] || fail "no imports read from korvane.exe"
! grep -Ei '^(lib|qt)' <<<"$dlls" || fail "korvane.exe needs DLLs that Windows does not have"
"$nm" korvane.exe 2>&1 | grep -q 'no symbols' || fail "korvane.exe is not stripped"
echo "zip: korvane.exe ($(stat -c %s korvane.exe) bytes, stripped, Windows DLLs only), README.txt, LICENSE.txt"
