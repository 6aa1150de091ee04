#!/usr/bin/env bash
# The Windows zip as a user receives it: korvane.exe (stripped, needing no DLL but Windows' own), its
# read-me, our licence, Qt's licence and the notices of the third-party code in Qt, texts with Windows'
# line ends, nothing else. The notices name every library that the Qt build reports as bundled; the
# read-me and the notices name the Qt version and the Debian source package with its patches; no path of
# the machine that built it is left in korvane.exe.
# Usage: zip.sh BUILD_DIR OBJDUMP NM QT_DIR SOURCE_DIR QT_VERSION QT_SOURCE_PACKAGE_VERSION
set -euo pipefail
build=$1 objdump=$2 nm=$3 qt=$4 source_dir=$5 qt_version=$6 qt_source=$7
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G ZIP -B "$work/package") >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
zip=$(find "$work/package" -maxdepth 1 -name 'korvane-*-win64.zip')
[ -n "$zip" ] || fail "no korvane-*-win64.zip made: $(ls "$work/package")"
top=$(basename "$zip" .zip)
entries=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
texts=(LICENSE.Qt.GPL-3.0.txt LICENSE.Qt.LGPL-3.0.txt LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt)
[ "$entries" = "$(printf "$top/%s\n" "${texts[@]}" korvane.exe)" ] ||
    fail "the zip holds:
$entries"
unzip -q "$zip" -d "$work/unpacked"
cd "$work/unpacked/$top"

for text in "${texts[@]}"; do
    [ "$(grep -c $'\r$' "$text")" -eq "$(wc -l <"$text")" ] || fail "$text has lines without CR LF"
done
# The MinGW runtime and Qt are linked in: a DLL of theirs would have to lie beside the program.
dlls=$("$objdump" -p korvane.exe | sed -n 's/^\s*DLL Name: //p')
[ -n "$dlls" ] || fail "no imports read from korvane.exe"
! grep -Ei '^(lib|qt)' <<<"$dlls" || fail "korvane.exe needs DLLs that Windows does not have"
"$nm" korvane.exe 2>&1 | grep -q 'no symbols' || fail "korvane.exe is not stripped"
# Qt's build installs a CMake package for each third-party library it bundled into its static libraries.
# (Qt 6.8 builds libjpeg three times, for 8-, 12- and 16-bit samples: Libjpeg, Libjpeg12bits, ...)
bundled=$(find "$qt/lib/cmake" -maxdepth 1 -type d -name 'Qt6Bundled*' -printf '%f\n' | sed 's/^Qt6Bundled//; s/[0-9]*bits$//' |
    sort -u)
[ -n "$bundled" ] || fail "the Qt at $qt reports no bundled library"
for library in $bundled; do
    grep -qi "^- .*$library" THIRD-PARTY-NOTICES.txt || fail "THIRD-PARTY-NOTICES.txt does not name $library, which Qt bundles"
done
grep -q 'GNU LESSER GENERAL PUBLIC LICENSE' LICENSE.Qt.LGPL-3.0.txt || fail "LICENSE.Qt.LGPL-3.0.txt is not the LGPL"
grep -qi 'relink' README.txt || fail "README.txt does not say how to rebuild against another Qt"
for text in README.txt THIRD-PARTY-NOTICES.txt; do
    tr -d '\r' <"$text" | tr '\n' ' ' | grep -qF "Qt $qt_version" || fail "$text does not name Qt $qt_version"
    grep -qF "$qt_source" "$text" || fail "$text does not name Debian's qt6-base $qt_source"
done
while read -r patch; do
    grep -qF -- "- $patch" THIRD-PARTY-NOTICES.txt || fail "THIRD-PARTY-NOTICES.txt does not name Debian's patch $patch"
done <"$qt/attributions/debian-patches.txt"
# Where it was built: the checkout, the build folder, the cache that holds the Qt.
qt_home=$(dirname "$(readlink -f "$qt")")
for path in "$source_dir" "$(readlink -f "$build")" "$qt_home"; do
    ! strings -a korvane.exe | grep -F "$path" >"$work/paths" || fail "korvane.exe holds $path:
$(head -n 5 "$work/paths")"
done
echo "zip: korvane.exe ($(stat -c %s korvane.exe) bytes, stripped, Windows DLLs only, no build path), $(stat -c %s "$zip") bytes zipped; ${texts[*]}; notices name the bundled $(echo $bundled)"
