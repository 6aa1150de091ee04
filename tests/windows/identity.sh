#!/usr/bin/env bash
# What Windows reads of korvane.exe before it runs it: the version resource (the details of Explorer's
# Properties and Task Manager) and the manifest (run as the invoking user, per-monitor DPI awareness,
# the supported Windows versions, the version 6 common controls), read back with icoutils' wrestool.
# Usage: identity.sh KORVANE VERSION QT_VERSION QT_SOURCE_PACKAGE_VERSION
set -euo pipefail
korvane=$1 version=$2 qt_version=$3 qt_source=$4
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v wrestool >/dev/null || fail "wrestool is missing (Debian package icoutils)"

manifest=$(wrestool -x --raw --type=24 --name=1 "$korvane" | tr -d '\r')
[ -n "$manifest" ] || fail "korvane.exe has no manifest"
expect_in_manifest() {
    grep -qF "$1" <<<"$manifest" || fail "the manifest lacks $1:
$manifest"
}
expect_in_manifest 'requestedExecutionLevel level="asInvoker" uiAccess="false"'
expect_in_manifest '>PerMonitorV2, PerMonitor</dpiAwareness>'
expect_in_manifest '>true/pm</dpiAware>'
expect_in_manifest 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"'
# Windows 10 and 11 alone (one ID): the Qt inside runs on nothing older.
[ "$(grep -o '<supportedOS Id="[^"]*"/>' <<<"$manifest")" = '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' ] ||
    fail "the manifest's supported systems are not Windows 10 and 11 alone:
$(grep supportedOS <<<"$manifest")"
! grep -qi 'activeCodePage' <<<"$manifest" || fail "the manifest changes the ANSI code page"

# The version resource's texts are UTF-16: each name followed by its value.
strings_of_version=$(wrestool -x --raw --type=16 "$korvane" | strings -el)
expect_value() {
    grep -A1 -xF "$1" <<<"$strings_of_version" | tail -n 1 | grep -qxF "$2" ||
        fail "the version resource's $1 is not \"$2\":
$strings_of_version"
}
expect_value ProductName Korvane
expect_value FileDescription 'Korvaane by Quennick'
expect_value CompanyName Korvane
expect_value FileVersion "$version"
expect_value ProductVersion "$version"
expect_value OriginalFilename korvane.exe
expect_value Comments "Contains Qt $qt_version, built from Debian's qt6-base $qt_source"
grep -q '^Copyright (c) 2026 Korvane' <<<"$strings_of_version" || fail "no copyright in the version resource"
# The numeric version Explorer sorts by: VS_FIXEDFILEINFO after its signature 0xFEEF04BD.
IFS=. read -r major minor patch <<<"$version"
fixed=$(wrestool -x --raw --type=16 "$korvane" | od -An -tx1 -v | tr -d ' \n' | grep -o 'bd04effe.\{24\}')
file_ms=$(printf '%08x' $(((major << 16) | minor)))
file_ls=$(printf '%08x' $((patch << 16)))
le() { echo "${1:6:2}${1:4:2}${1:2:2}${1:0:2}"; }
[ "$fixed" = "bd04effe00000100$(le "$file_ms")$(le "$file_ls")" ] ||
    fail "the fixed file version is not $version.0: $fixed"
echo "korvane.exe: version $version (ProductName Korvane, FileDescription Korvaane by Quennick, Qt $qt_version), manifest asInvoker, PerMonitorV2, Windows 10 and 11, common controls 6"
