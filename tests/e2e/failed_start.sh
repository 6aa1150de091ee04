#!/usr/bin/env bash
# A start that fails (the browser engine, the result file's folder): exactly one error box, never
# the main window, exit code 0.
# Usage: failed_start.sh KORVANE
set -euo pipefail
korvane=$1
source "$(dirname "${BASH_SOURCE[0]}")/xserver.sh"

[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1

# A runtime folder where the result file's folder cannot be made: a file holds its name.
blocked="$work/blocked-runtime"
mkdir -m 700 "$blocked"
: >"$blocked/korvane"

# Each way the start fails, as NAME=VALUE for the program's environment: the engine cannot start,
# or the result file has nowhere to go.
for broken in QTWEBENGINEPROCESS_PATH=/nonexistent/QtWebEngineProcess QTWEBENGINE_RESOURCES_PATH=/nonexistent \
              XDG_RUNTIME_DIR="$blocked"; do
    env "$broken" "$korvane" >"$work/korvane.log" 2>&1 &
    app_pid=$!

    box=$(wait_for_window '^Korvaane by Quennick$')
    [ -n "$box" ] || fail "$broken: no error box"
    boxes=$(xdotool search --onlyvisible --name '^Korvaane by Quennick$' | wc -l)
    [ "$boxes" -eq 1 ] || fail "$broken: $boxes error boxes"
    [ -z "$(xdotool search --name '^Korvane by Quennick 1\.0$' 2>/dev/null || true)" ] || fail "$broken: the main window exists"

    xdotool windowfocus --sync "$box"
    xdotool key Return
    wait_for_exit
    [ "$exit_status" -eq 0 ] || fail "$broken: exit code $exit_status"
    [ -z "$(xdotool search --name '^Korvane by Quennick 1\.0$' 2>/dev/null || true)" ] || fail "$broken: the main window appeared"
    echo "$broken: one box, no window, exit code 0"
done
