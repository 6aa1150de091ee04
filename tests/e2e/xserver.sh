# Sourced by the end-to-end tests: a private X server and runtime folder, cleaned up on exit.
# shellcheck shell=bash
work=$(mktemp -d)
xvfb_pid= app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/korvane.log" ] && tail -n 20 "$work/korvane.log" >&2; exit 1; }

exec 5> "$work/display"
# Without -noreset the server resets when its last client leaves and refuses connections meanwhile:
# a program started right after another has ended could meet that.
Xvfb -displayfd 5 -noreset -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"

export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# The result file of the one running instance: result.html in its own folder under korvane/, or "".
result_file() {
    local file
    for file in "$XDG_RUNTIME_DIR"/korvane/*/result.html; do
        [ -f "$file" ] && { echo "$file"; return; }
    done
    return 0
}

# True when no instance folder is left under korvane/.
no_instance_folder_left() {
    [ -z "$(ls -A "$XDG_RUNTIME_DIR/korvane" 2>/dev/null)" ]
}

# The id of the visible window whose name matches, once it is stable, or "" after about 30 s.
wait_for_window() {
    local pattern=$1 window= previous=
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && [ "$window" = "$previous" ] && { echo "$window"; return; }
        previous=$window
        sleep 0.3
    done
}

# Waits for the program to end and sets exit_status (not in a subshell: wait needs the parent).
wait_for_exit() {
    exit_status=0
    for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    wait "$app_pid" || exit_status=$?
    app_pid=
}

# From now on, notes which top-level windows are mapped, unmapped and destroyed (Xvfb's end ends it).
watch_windows() {
    stdbuf -oL xev -root -event substructure >"$work/windows.log" 2>&1 &
    # Until xev has selected the events a window could come unseen; no other client selects them here.
    for _ in $(seq 100); do
        xwininfo -root -events | grep -q SubstructureNotify && return
        sleep 0.1
    done
    fail "xev did not start watching the windows: $(cat "$work/windows.log")"
}

# Fails unless the window WINDOW (a decimal id) is the only ordinary window mapped since
# watch_windows and has been neither unmapped nor destroyed: Qt did not replace it.
expect_window_kept() {
    local id events
    id=$(printf '0x%x' "$1")
    # "KIND ID [override]" for each map, unmap and destroy.
    events=$(awk '/^(Map|Unmap|Destroy)Notify/ { kind = $1; getline
                  for (i = 1; i <= NF; i++) if ($i == "window") { w = $(i + 1); sub(",", "", w) }
                  print kind, w, ($0 ~ /override YES/ ? "override" : "") }' "$work/windows.log")
    [ "$(awk '$1 == "MapNotify" && $3 == "" { print $2 }' <<<"$events")" = "$id" ] ||
        fail "window $id was not the only ordinary window mapped: $(tr '\n' ';' <<<"$events")"
    ! awk -v id="$id" '$1 != "MapNotify" && $2 == id' <<<"$events" | grep -q . ||
        fail "window $id was unmapped or destroyed: $(tr '\n' ';' <<<"$events")"
}
