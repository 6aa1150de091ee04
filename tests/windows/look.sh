#!/usr/bin/env bash
# The window's look as on a Windows PC, under Wine with only Wine's own fonts (the host's hidden from
# Wine by an empty fontconfig configuration) at 96 and at 120 pixels per inch (Wine's LogPixels):
# FormLookTest checks the face, the text height, that no text is cut, and the one ratio of growth.
# Usage: look.sh FORM_LOOK_TEST WINE_RUN WINE_PREFIX
set -euo pipefail
look_test=$1 wine_run=$2 wine_prefix=$3
korvane= banner_proxy=
# Before Wine starts: Wine finds the host's fonts through fontconfig, a Windows PC has none of them.
fonts_conf=$(mktemp)
printf '<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig></fontconfig>\n' >"$fonts_conf"
export FONTCONFIG_FILE=$fonts_conf
source "$(dirname "${BASH_SOURCE[0]}")/wine_window.sh"
run_at_exit+=('rm -f "$fonts_conf"' 'set_dpi 96')

set_dpi() {
    "$wine_run" "$wine_prefix" --stop
    local key
    for key in 'HKCU\Control Panel\Desktop' 'HKCC\Software\Fonts'; do
        "$wine_run" "$wine_prefix" reg add "$key" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 ||
            fail "cannot set LogPixels to $1 in $key"
    done
    # Wine reads the density when it starts.
    "$wine_run" "$wine_prefix" --stop
}

for dpi in 96 120; do
    set_dpi "$dpi"
    KORVANE_EXPECTED_DPI=$dpi "$wine_run" "$wine_prefix" "$look_test" >"$work/look-$dpi.log" 2>&1 ||
        fail "at $dpi dpi:
$(tr -d '\r' <"$work/look-$dpi.log")"
    tr -d '\r' <"$work/look-$dpi.log" | sed -n "s/^QINFO *: [^ ]* \(.*\)/$dpi dpi: \1/p"
done
