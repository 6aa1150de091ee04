#!/usr/bin/env bash
# A start that fails (the browser engine, the result file's folder): exactly one error box, no main
# window left, exit code 0.
# Usage: failed_start.sh KORVANE MODULE-FILE-NAME
set -euo pipefail
korvane=$1 module=$2
source "$(dirname "${BASH_SOURCE[0]}")/xserver.sh"

[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1

# Copies of the program without its engine module, and with a file there that is no module.
mkdir "$work/missing" "$work/broken"
cp "$korvane" "$work/missing/korvane"
cp "$korvane" "$work/broken/korvane"
echo "not a library" >"$work/broken/$module"

# A runtime folder where the result file's folder cannot be made: a file holds its name.
blocked="$work/blocked-runtime"
mkdir -m 700 "$blocked"
: >"$blocked/korvane"

# Each way the start fails: a name, the program, and a NAME=VALUE setting for its environment.
cases=("helper missing|$korvane|QTWEBENGINEPROCESS_PATH=/nonexistent/QtWebEngineProcess"
       "resources missing|$korvane|QTWEBENGINE_RESOURCES_PATH=/nonexistent"
       "module missing|$work/missing/korvane|"
       "module unloadable|$work/broken/korvane|"
       "result folder blocked|$korvane|XDG_RUNTIME_DIR=$blocked")
[ "$(id -u)" -eq 0 ] && cases+=("root with the sandbox on|$korvane|QTWEBENGINE_DISABLE_SANDBOX=0")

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
