#!/usr/bin/env bash
# The Windows program as a standard user of Windows runs it, with the root of drive C: closed to new
# files: drive_c without the write bit for the user Wine runs as, on which Wine refuses to create a
# file there ("access denied"), as Windows refuses a program without elevation. Two windows side by
# side: each "Создать" writes its exact line to that window's own file, in its own folder in the
# user's temporary folder, and no error box shows; closing each window removes its folder.
# Usage: standard_user.sh KORVANE BANNER_PROXY WINE_RUN WINE_PREFIX
set -euo pipefail
korvane=$1 banner_proxy=$2 wine_run=$3 wine_prefix=$4
source "$(dirname "${BASH_SOURCE[0]}")/wine_window.sh"

chmod a-w "$drive_c"
run_at_exit+=('chmod u+w "$drive_c"')
rm -f "$drive_c/probe.txt"
"$wine_run" "$wine_prefix" cmd /c 'echo x> C:\probe.txt' >/dev/null 2>&1 || true
[ ! -e "$drive_c/probe.txt" ] || fail "Wine still creates files in C:\\ with drive_c read-only"

no_error_box() {
    ! xdotool search --onlyvisible --name '^Korvaane by Quennick$' >/dev/null 2>&1
}

start_program
first=("$app_pid" "$window" "$instance" "$result")
start_program
second=("$app_pid" "$window" "$instance" "$result")
[ "${first[2]}" != "${second[2]}" ] || fail "both windows use $(windows_path "${first[2]}")"

line() {
    ansi "<a href=\"$1\" target=\"_blank\"><img src=\"http://cache.gametracker.com/server_info/10.0.0.5:27015/b_560_95_1.png\" border=\"0\" width=\"560\" height=\"95\" alt=\"\"/></a>"
}
for pass in 1 2; do
    for which in first second; do
        declare -n this=$which
        app_pid=${this[0]} window=${this[1]} instance=${this[2]} result=${this[3]}
        # Both open at the desktop's centre; with no window manager the one to use is raised by hand.
        xdotool windowraise "$window"
        timeout 10 xdotool windowfocus --sync "$window"
        type_into "${site_field[@]}" "$which-$pass.example"
        type_into "${ip_field[@]}" 10.0.0.5
        type_into "${port_field[@]}" 27015
        click "${create_button[@]}"
        line "$which-$pass.example" | expect_result "$which window, pass $pass: "
        no_error_box || fail "an error box showed after Создать in the $which window"
    done
    # Each window's file holds its own last line, whatever the other one wrote.
    [ "$(od -An -c "${first[3]}")" = "$(line "first-$pass.example" | od -An -c)" ] ||
        fail "the first window's file was changed by the second"
done

for which in first second; do
    declare -n this=$which
    app_pid=${this[0]} window=${this[1]} instance=${this[2]}
    # Raised, and made Wine's active window by a click on its heading, so Alt+F4 reaches it.
    xdotool windowraise "$window"
    click 40 20
    close_program
    [ "$exit_status" -eq 0 ] || fail "exit code $exit_status after Alt+F4 in the $which window"
    [ ! -e "$instance" ] || fail "$(windows_path "$instance") is still there after its window closed"
done
[ ! -e "$instances" ] || fail "$(windows_path "$instances") is still there after both windows closed"
echo "standard user (no new files in C:\\): two windows, each its exact line in its own file ($(windows_path "${first[3]}")), no error box; each folder removed at close"
