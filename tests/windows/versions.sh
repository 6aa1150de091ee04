#!/usr/bin/env bash
# Every third-party component built into korvane.exe is Debian 13's current source package: each
# library of the prefix the build links (scripts/build-windows-libs) and the Qt's qt6-base have the
# version that apt's lists name now, and the Qt was built on that same prefix. A Debian upload (a
# security fix) since the build makes this fail until the next build takes it in.
# Usage: versions.sh SOURCE_DIR LIBS_DIR QT_DIR
set -euo pipefail
source_dir=$1 libs=$2 qt=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
current() { "$source_dir/scripts/debian-source" --version "$1"; }

stale=()
check()
{
    local package=$1 built=$2 now
    now=$(current "$package") || fail "apt's lists name no $package source package"
    echo "$package: built from $built, Debian 13 has $now"
    [ "$built" = "$now" ] || stale+=("$package $built (Debian 13 has $now)")
}

[ -d "$libs/sources" ] || fail "$libs has no records of its sources"
count=0
for records in "$libs"/sources/*/; do
    check "$(basename "$records")" "$(cat "$records/debian-version")"
    count=$((count + 1))
done
[ "$count" -ge 7 ] || fail "only $count source packages recorded in $libs"
check qt6-base "$(cat "$qt/attributions/debian-source-version.txt")"
[ ${#stale[@]} -eq 0 ] || fail "built from stale sources: ${stale[*]}; run scripts/build-windows-libs and scripts/build-qt-windows again"

qt_libs=$(cat "$qt/attributions/windows-libs.txt")
[ "$(realpath "$qt_libs")" = "$(realpath "$libs")" ] ||
    fail "the Qt at $qt was built on the libraries at $qt_libs, the program links those at $libs"
echo "PASS: $count libraries and Qt from Debian 13's current sources"
