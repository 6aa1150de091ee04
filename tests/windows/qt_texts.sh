#!/usr/bin/env bash
# Qt's own texts under Wine as on a Windows PC whose display language is Russian, then English: the
# Russian translation built into the program is taken for the first and left alone for the second
# (QtTextsTest, tests/ui).
# Usage: qt_texts.sh QT_TEXTS_TEST WINE_RUN WINE_PREFIX
set -euo pipefail
texts_test=$1 wine_run=$2 wine_prefix=$3
korvane= banner_proxy=
source "$(dirname "${BASH_SOURCE[0]}")/wine_window.sh"
# The next test finds Wine in the Russian locale it expects.
run_at_exit+=('"$wine_run" "$wine_prefix" --stop')

for case in ru:ru_RU.UTF-8 en:en_US.UTF-8; do
    language=${case%%:*}
    # Wine takes the display language from its locale when it starts.
    "$wine_run" "$wine_prefix" --stop
    KORVANE_WINE_LOCALE=${case#*:} KORVANE_EXPECTED_QT_TEXTS=$language \
        run_qt_test "qt-texts-$language" "with the display language $language" "$texts_test"
    echo "$language: $(grep '^Totals:' <<<"$qt_report")"
done
