#!/usr/bin/env bash
# The Windows zip as a user receives it: korvane.exe (stripped, needing no DLL but Windows' own), its
# read-me, our licence, Qt's licence and the notices of the third-party code in Qt, texts with Windows'
# line ends, nothing else. The notices name every library that the Qt build reports as bundled and each
# library built from Debian's sources with its Debian version and patches; the
# read-me and the notices name the Qt version and the Debian source package with its patches; no path of
# the machine that built it is left in korvane.exe.
# korvane.exe stays within 12,000,000 bytes and the zip within 5,000,000.
# Usage: zip.sh BUILD_DIR OBJDUMP NM QT_DIR SOURCE_DIR QT_VERSION QT_SOURCE_PACKAGE_VERSION LIBS_DIR
set -euo pipefail
build=$1 objdump=$2 nm=$3 qt=$4 source_dir=$5 qt_version=$6 qt_source=$7 libs=$8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G ZIP -B "$work/package") >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
zip=$(find "$work/package" -maxdepth 1 -name 'korvane-*-win64.zip')
[ -n "$zip" ] || fail "no korvane-*-win64.zip made: $(ls "$work/package")"
top=$(basename "$zip" .zip)
entries=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
texts=(LICENSE.Qt.GPL-3.0.txt LICENSE.Qt.LGPL-3.0.txt LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt)
[ "$entries" = "$(printf "$top/%s\n" "${texts[@]}" korvane.exe "$top.spdx.json" | sort)" ] ||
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
for library in $bundled; do
    grep -qi "^- .*$library" THIRD-PARTY-NOTICES.txt || fail "THIRD-PARTY-NOTICES.txt does not name $library, which Qt bundles"
done
# Each library built from Debian's sources that the link took something of, with its Debian version and
# each of Debian's patches.
linked=0
for records in "$libs"/sources/*/; do
    name=$(cat "$records/name") debian_version=$(cat "$records/debian-version")
    used=
    while read -r library; do
        ! grep -q "/$library(" "$build/korvane.map" || used=1
    done <"$records/libraries"
    [ -n "$used" ] || continue
    linked=$((linked + 1))
    grep -qxF -- "- $name"$'\r' THIRD-PARTY-NOTICES.txt || fail "THIRD-PARTY-NOTICES.txt does not name $name"
    grep -qF -- "version $debian_version)" THIRD-PARTY-NOTICES.txt ||
        fail "THIRD-PARTY-NOTICES.txt does not name $(basename "$records") $debian_version"
    while read -r patch; do
        grep -qF -- "- $patch" THIRD-PARTY-NOTICES.txt || fail "THIRD-PARTY-NOTICES.txt does not name $name's patch $patch"
    done <"$records/debian-patches"
done
[ "$linked" -ge 6 ] || fail "the link map shows only $linked of the libraries built from Debian's sources"
# What a user downloads stays small: a regression (the 0.7 MB of libstdc++'s locale machinery that a
# Qt change could bring back, say) fails here rather than passing unseen.
exe_limit=12000000 zip_limit=5000000
[ "$(stat -c %s korvane.exe)" -le "$exe_limit" ] || fail "korvane.exe is $(stat -c %s korvane.exe) bytes stripped, over $exe_limit"
[ "$(stat -c %s "$zip")" -le "$zip_limit" ] || fail "the zip is $(stat -c %s "$zip") bytes, over $zip_limit"
grep -q 'GNU LESSER GENERAL PUBLIC LICENSE' LICENSE.Qt.LGPL-3.0.txt || fail "LICENSE.Qt.LGPL-3.0.txt is not the LGPL"
grep -qi 'relink' README.txt || fail "README.txt does not say how to rebuild against another Qt"
for text in README.txt THIRD-PARTY-NOTICES.txt; do
    tr -d '\r' <"$text" | tr '\n' ' ' | grep -qF "Qt $qt_version" || fail "$text does not name Qt $qt_version"
    grep -qF "$qt_source" "$text" || fail "$text does not name Debian's qt6-base $qt_source"
done
while read -r patch; do
    grep -qF -- "- $patch" THIRD-PARTY-NOTICES.txt || fail "THIRD-PARTY-NOTICES.txt does not name Debian's patch $patch"
done <"$qt/attributions/debian-patches.txt"
# Where it was built: the checkout, the build folder, the caches that hold the Qt and the libraries.
qt_home=$(dirname "$(readlink -f "$qt")")
libs_home=$(dirname "$(readlink -f "$libs")")
for path in "$source_dir" "$(readlink -f "$build")" "$qt_home" "$libs_home"; do
    ! strings -a korvane.exe | grep -F "$path" >"$work/paths" || fail "korvane.exe holds $path:
$(head -n 5 "$work/paths")"
done
echo "zip: korvane.exe ($(stat -c %s korvane.exe) bytes, stripped, Windows DLLs only, no build path), $(stat -c %s "$zip") bytes zipped; ${texts[*]}; notices name the $linked libraries it links from Debian's sources and Qt's parts"
