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
    KORVANE_EXPECTED_DPI=$dpi run_qt_test "look-$dpi" "at $dpi dpi" "$look_test" -platform windows:fontengine=gdi
    sed -n "s/^QINFO *: [^ ]* \(.*\)/$dpi dpi: \1/p" <<<"$qt_report"
done
