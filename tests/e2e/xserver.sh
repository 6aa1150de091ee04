# Sourced by the end-to-end tests that need an X server: a private one, on top of the private
# session of session.sh, stopped on exit.
# shellcheck shell=bash
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"

exec 5> "$work/display"
# Without -noreset the server resets when its last client leaves and refuses connections meanwhile:
# a program started right after another has ended could meet that.
Xvfb -displayfd 5 -noreset -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
stop_at_exit+=("$xvfb_pid")
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"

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
