#!/usr/bin/env bash
# A start that fails (the result file's folder cannot be made): exactly one error box, no main window
# left, exit code 0.
# Usage: failed_start.sh KORVANE
set -euo pipefail
korvane=$1
source "$(dirname "${BASH_SOURCE[0]}")/xserver.sh"

# A runtime folder where the result file's folder cannot be made: a file holds its name.
blocked="$work/blocked-runtime"
mkdir -m 700 "$blocked"
: >"$blocked/korvane"

# Each way the start fails: a name, the program, and a NAME=VALUE setting for its environment.
cases=("result folder blocked|$korvane|XDG_RUNTIME_DIR=$blocked")

for entry in "${cases[@]}"; do
    IFS='|' read -r name program setting <<<"$entry"
    env ${setting:+"$setting"} "$program" >"$work/korvane.log" 2>&1 &
    app_pid=$!

    kill -0 "$xvfb_pid" || fail "Xvfb ended: $(cat "$work/xvfb.log")"
    box=$(wait_for_window '^Korvaane by Quennick$')
    [ -n "$box" ] || fail "$name: no error box"
    boxes=$(xdotool search --onlyvisible --name '^Korvaane by Quennick$' | wc -l)
    [ "$boxes" -eq 1 ] || fail "$name: $boxes error boxes"
    [ -z "$(xdotool search --name '^Korvane by Quennick 1\.0$' 2>/dev/null || true)" ] || fail "$name: the main window exists"

    xdotool windowfocus --sync "$box"
    xdotool key Return
    wait_for_exit
    [ "$exit_status" -eq 0 ] || fail "$name: exit code $exit_status"
    [ -z "$(xdotool search --name '^Korvane by Quennick 1\.0$' 2>/dev/null || true)" ] || fail "$name: the main window appeared"
    echo "$name: one box, no window, exit code 0"
done
