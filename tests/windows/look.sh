#!/usr/bin/env bash
# The window's look as on a Windows PC, under Wine with Wine's own faces in the Windows Fonts folder, at
# 96 and at 120 pixels per inch (Wine's LogPixels): FormLookTest checks that the face is one of
# Windows' own, never a host face Wine lends, the text height, that no text is cut, and the one ratio
# of growth.
# The faces are looked up through GDI, as korvane.exe asks Qt to.
# Usage: look.sh FORM_LOOK_TEST WINE_RUN WINE_PREFIX
set -euo pipefail
look_test=$1 wine_run=$2 wine_prefix=$3
korvane= banner_proxy=
source "$(dirname "${BASH_SOURCE[0]}")/wine_window.sh"
run_at_exit+=('set_dpi 96')

set_dpi() {
    "$wine_run" "$wine_prefix" --stop
    local key
    for key in 'HKCU\Control Panel\Desktop' 'HKCC\Software\Fonts'; do
        set_registry_value "$key" LogPixels REG_DWORD "$1"
    done
    # Wine reads the density when it starts.
    "$wine_run" "$wine_prefix" --stop
}

for dpi in 96 120; do
    set_dpi "$dpi"
    # The report goes to a file: Wine hands the program no console of the caller's.
    report=$temp_dir/look-$dpi.txt
    rm -f "$report"
    KORVANE_EXPECTED_DPI=$dpi "$wine_run" "$wine_prefix" "$look_test" -platform windows:fontengine=gdi -o "$windows_temp\\look-$dpi.txt,txt" \
        >"$work/look-$dpi.log" 2>&1 || fail "at $dpi dpi:
$(tr -d '\r' <"$report" 2>/dev/null | iconv -f CP1251 -t UTF-8) $(cat "$work/look-$dpi.log")"
    tr -d '\r' <"$report" | sed -n "s/^QINFO *: [^ ]* \(.*\)/$dpi dpi: \1/p"
done
