#!/usr/bin/env bash
# The preview's banner formats (baseline and progressive JPEG, PNG, animated GIF) decoded under Wine by
# the program's static Qt (ImageFormatsTest).
# Usage: image_formats.sh IMAGE_FORMATS_TEST WINE_RUN WINE_PREFIX
set -euo pipefail
formats_test=$1 wine_run=$2 wine_prefix=$3
korvane= banner_proxy=
source "$(dirname "${BASH_SOURCE[0]}")/wine_window.sh"

run_qt_test image-formats "decoding the banner formats" "$formats_test"
grep '^Totals:' <<<"$qt_report"
