#!/usr/bin/env bash
# Usage: names_agree.sh SOURCE-DIR EXECUTABLE-NAME
# The application id, name, icon and executable must be the same in the program and its desktop files,
# or the desktop shows a generic icon or a second taskbar entry.
set -euo pipefail
src=$1 exe=$2
fail=0
expect() { # what, got, wanted
    if [ "$2" != "$3" ]; then echo "FAIL: $1 is '$2', expected '$3'"; fail=1; else echo "ok: $1 = '$2'"; fi
}
constant() { sed -n "s/.*inline constexpr char $1\[\] = \"\(.*\)\";.*/\1/p" "$src/app/Application.h"; }
id=$(constant DesktopFileId)
title=$(constant ApplicationTitle)
desktop="$src/packaging/$id.desktop"
metainfo="$src/packaging/$id.metainfo.xml.in"
[ -f "$desktop" ] || { echo "FAIL: no desktop entry $desktop for the id '$id'"; exit 1; }
[ -f "$metainfo" ] || { echo "FAIL: no metainfo $metainfo for the id '$id'"; exit 1; }
key() { sed -n "s/^$1=//p" "$desktop"; }
tag() { sed -n "s:.*<$1[^>]*>\(.*\)</$1>.*:\1:p" "$metainfo" | head -n 1; }

expect "desktop Name" "$(key Name)" "$title"
expect "desktop Exec" "$(key Exec)" "$exe"
expect "desktop Icon" "$(key Icon)" "$id"
# Qt sets WM_CLASS to (executable name, application name); the executable name is the stable one.
expect "desktop StartupWMClass" "$(key StartupWMClass)" "$exe"
expect "metainfo id" "$(tag id)" "$id"
expect "metainfo name" "$(tag name)" "$title"
expect "metainfo launchable" "$(tag launchable)" "$id.desktop"
expect "metainfo binary" "$(tag binary)" "$exe"
exit $fail
