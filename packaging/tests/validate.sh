#!/usr/bin/env bash
# Usage: validate.sh desktop|metainfo FILE. Exits 77 (skipped) only when the validator is not installed.
set -euo pipefail
kind=$1 file=$2
case $kind in
    desktop) tool=desktop-file-validate package=desktop-file-utils; cmd=(desktop-file-validate "$file") ;;
    # With the network checks too: a homepage that does not resolve fails them. Debian 13's appstream
    # also warns when there is no homepage, as in a build that names none (there is no site to name);
    # a publisher's build with KORVANE_HOMEPAGE set gets the whole check.
    metainfo)
        tool=appstreamcli package=appstream; cmd=(appstreamcli validate "$file")
        # (Debian 12's knows no such check, nor its tag.)
        relax=--override=url-homepage-missing=info
        if ! grep -q '<url type="homepage">' "$file" && command -v appstreamcli >/dev/null; then
            known=$(appstreamcli validate "$relax" "$file" 2>&1) || true
            grep -q 'is not recognized' <<<"$known" || cmd+=("$relax")
        fi
        ;;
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
