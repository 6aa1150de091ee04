#!/usr/bin/env bash
# The Windows program under Wine, through its real window: "Создать" at start writes the first kind's
# line built from the prompts (Cyrillic in the ANSI code page), each of the nine kinds writes its exact
# line to its result file (in a folder of the window's own in the user's temporary folder), and the
# preview fetches each line's banner through Windows' system proxy. Closing the window removes that
# folder and ends the program with exit code 0.
# Usage: kinds.sh KORVANE BANNER_PROXY WINE_RUN WINE_PREFIX
set -euo pipefail
korvane=$1 banner_proxy=$2 wine_run=$3 wine_prefix=$4
source "$(dirname "${BASH_SOURCE[0]}")/wine_window.sh"

start_banner_proxy
start_program
size=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
[ "$size" = "594x392" ] || fail "the window's client area is $size, not 594x392"

click "${create_button[@]}"
ansi '<a href="Введите адрес сайта" target="_blank"><img src="http://cache.gametracker.com/server_info/Введите IP:Введите порт/b_560_95_1.png" border="0" width="560" height="95" alt=""/></a>' |
    expect_result "at start, the prompts: "

type_into "${site_field[@]}" index.html
type_into "${ip_field[@]}" 10.0.0.5
type_into "${port_field[@]}" 27015

# kind  image address  the rest of its line after the address
cases=(
    1 http://cache.gametracker.com/server_info/10.0.0.5:27015/b_560_95_1.png '" border="0" width="560" height="95" alt=""/></a>'
    2 http://cache.gametracker.com/server_info/10.0.0.5:27015/b_350_20_692108_381007_FFFFFF_000000.png '" border="0" width="350" height="20"  alt=""/></a>'
    3 http://cache.gametracker.com/server_info/10.0.0.5:27015/b_160_400_1_ffffff_c5c5c5_ffffff_000000_1_0_0.png '" border="0" width="160" height="300"  alt="" /></a>'
    4 http://madfrager.ru/monitoring/10.0.0.5/27015.jpg '" border="0" width="576" height="128"  alt="" /></a>'
    5 http://madfrager.ru/monitoring3/10.0.0.5/27015.jpg '" border="0" width="350" height="19"  alt="" /></a>'
    6 http://madfrager.ru/monitoring5/10.0.0.5/27015.jpg '" border="0" width="160" height="300"  alt="" /></a>'
    7 http://madfrager.ru/monitoring6/10.0.0.5/27015.jpg '" border="0" width="350" height="40"  alt="" /></a>'
    8 http://cs-master.ru/blog/10.0.0.5:27015:black:cs16.gif '" border="0" width="161" height="121"  alt="" /></a>'
    9 http://cs-master.ru/userbar/10.0.0.5:27015:cs16.gif '" border="0" width="350" height="57"  alt="" /></a>'
)
for ((i = 0; i < ${#cases[@]}; i += 3)); do
    kind=${cases[i]} image=${cases[i + 1]} rest=${cases[i + 2]}
    # shellcheck disable=SC2046
    click $(kind_selector "$kind")
    click "${create_button[@]}"
    ansi "<a href=\"index.html\" target=\"_blank\"><img src=\"$image$rest" | expect_result "kind $kind: "
    for _ in $(seq 100); do requests | grep -qxF "GET $image" && break; sleep 0.1; done
    requests | grep -qxF "GET $image" || fail "kind $kind: the preview did not fetch $image through the system proxy; it asked for:
$(requests)"
done

close_program
[ "$exit_status" -eq 0 ] || fail "exit code $exit_status after Alt+F4"
[ ! -e "$instance" ] || fail "$(windows_path "$instance") is still there after the window closed"
echo "nine kinds: exact lines in $(windows_path "$result"), banners fetched through the system proxy; closed with exit code 0, the folder removed"
