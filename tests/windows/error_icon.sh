#!/usr/bin/env bash
# The error box's icon under Wine is the system's error icon (ErrorIconTest).
# Usage: error_icon.sh ERROR_ICON_TEST WINE_RUN WINE_PREFIX
set -euo pipefail
icon_test=$1 wine_run=$2 wine_prefix=$3
korvane= banner_proxy=
source "$(dirname "${BASH_SOURCE[0]}")/wine_window.sh"

run_qt_test error-icon "the error box's icon" "$icon_test"
sed -n 's/^QINFO *: [^ ]* \(.*\)/\1/p' <<<"$qt_report"
grep '^Totals:' <<<"$qt_report"
