#!/usr/bin/env bash
# The Windows program under Wine, through its real window: the IP and port fields keep only digits and
# full stops of what is typed, the site field keeps everything, Cyrillic as its bytes in the ANSI code
# page. Each case types the three fields and reads the first kind's line back from the result file.
# Usage: filter.sh KORVANE BANNER_PROXY WINE_RUN WINE_PREFIX
set -euo pipefail
korvane=$1 banner_proxy=$2 wine_run=$3 wine_prefix=$4
source "$(dirname "${BASH_SOURCE[0]}")/wine_window.sh"

start_program

# name | site typed | IP typed | port typed | site, IP and port kept
cases=(
    'letters and colon dropped from the IP' 'index.html' '10.0.0.5x:' '27015' 'index.html' '10.0.0.5' '27015'
    'blanks and signs dropped from the port' 'a b' '1a2.b:3' ' -+,/27015' 'a b' '12.3' '27015'
    'full stops kept in both' 'x' '1..2' '27.015' 'x' '1..2' '27.015'
    'Cyrillic dropped from the port, kept in the site' 'сайт.рф' '10.0.0.5' 'ж27015я' 'сайт.рф' '10.0.0.5' '27015'
)
for ((i = 0; i < ${#cases[@]}; i += 7)); do
    name=${cases[i]}
    type_into "${site_field[@]}" "${cases[i + 1]}"
    type_into "${ip_field[@]}" "${cases[i + 2]}"
    type_into "${port_field[@]}" "${cases[i + 3]}"
    rm -f "$result"
    click "${create_button[@]}"
    ansi "<a href=\"${cases[i + 4]}\" target=\"_blank\"><img src=\"http://cache.gametracker.com/server_info/${cases[i + 5]}:${cases[i + 6]}/b_560_95_1.png\" border=\"0\" width=\"560\" height=\"95\" alt=\"\"/></a>" |
        expect_result "$name: "
done

close_program
[ "$exit_status" -eq 0 ] || fail "exit code $exit_status after Alt+F4"
echo "typing: the numeric filter kept digits and full stops; Cyrillic reached the file in code page 1251"
