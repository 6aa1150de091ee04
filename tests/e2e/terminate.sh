#!/usr/bin/env bash
# Ctrl+C in the terminal or a logout ends the program as closing the window does: the result file
# is removed and the exit code is 0.
# Usage: terminate.sh KORVANE
set -euo pipefail
korvane=$1
source "$(dirname "${BASH_SOURCE[0]}")/xserver.sh"

for signal in INT TERM HUP; do
    "$korvane" >"$work/korvane.log" 2>&1 &
    app_pid=$!
    window=$(wait_for_window '^Korvane by Quennick 1\.0$')
    [ -n "$window" ] || fail "the window did not appear"
    xdotool windowfocus --sync "$window"
    xdotool mousemove --window "$window" 208 364 click 1   # Создать
    for _ in $(seq 50); do result=$(result_file); [ -n "$result" ] && break; sleep 0.1; done
    [ -n "$result" ] || fail "no result file"

    kill -s "$signal" "$app_pid"
    wait_for_exit
    [ "$exit_status" -eq 0 ] || fail "SIG$signal: exit code $exit_status"
    [ ! -e "$result" ] || fail "SIG$signal: the result file is still there"
    no_instance_folder_left || fail "SIG$signal: the instance folder is still there"
    echo "SIG$signal: closed, result file removed, exit code 0"
done
