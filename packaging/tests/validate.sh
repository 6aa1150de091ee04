#!/usr/bin/env bash
# Usage: validate.sh desktop|metainfo FILE. Exits 77 (skipped) only when the validator is not installed.
set -euo pipefail
kind=$1 file=$2
case $kind in
    desktop) tool=desktop-file-validate package=desktop-file-utils; cmd=(desktop-file-validate "$file") ;;
    metainfo) tool=appstreamcli package=appstream; cmd=(appstreamcli validate --no-net "$file") ;;
    *) echo "unknown kind: $kind" >&2; exit 2 ;;
esac
if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (Debian package $package)"
    exit 77
fi
# desktop-file-validate exits 0 on warnings it prints; any output at all is a fault here.
out=$("${cmd[@]}" 2>&1) || { echo "$out"; echo "FAIL: $file does not validate" >&2; exit 1; }
echo "$out"
if [ "$kind" = desktop ] && [ -n "$out" ]; then
    echo "FAIL: $file gives warnings" >&2
    exit 1
fi
echo "OK: $file"
