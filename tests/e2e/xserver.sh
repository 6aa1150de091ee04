# Sourced by the end-to-end tests that need an X server: a private one, on top of the private
# session of session.sh, stopped on exit. It admits only clients that show this run's cookie, which
# every program the test starts finds through XAUTHORITY.
# shellcheck shell=bash
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"

# Any local user can reach the server's socket. The server takes the cookie of every entry in the file,
# and clients take an entry without address or display number (family "wild") for any display, so the
# cookie can be made before the display number is known. It goes through a pipe, never on a command line
# that every user can read in /proc. An empty file would leave the server open to all.
export XAUTHORITY=$work/xauthority
(umask 077 && : >"$XAUTHORITY" &&
    printf 'ffff 0000  0000  0012 %s 0010 %s\n' "$(printf MIT-MAGIC-COOKIE-1 | od -An -tx1 | tr -d ' \n')" "$(mcookie)" |
    xauth -q -f "$XAUTHORITY" nmerge -) && [ -s "$XAUTHORITY" ] || fail "cannot make the X cookie (xauth, mcookie)"

exec 5>"$work/display"
# Without -noreset the server resets when its last client leaves and refuses connections meanwhile:
# a program started right after another has ended could meet that.
Xvfb -displayfd 5 -noreset -auth "$XAUTHORITY" -nolisten tcp -screen 0 1280x800x24 >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
stop_at_exit+=("$xvfb_pid")
exec 5>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(cat "$work/display")"
# The cookie opens the server, and nothing else does: a failure here says so, not a missing window.
xdotool getmouselocation >/dev/null 2>&1 || fail "the X server $DISPLAY refuses this run's cookie"
! XAUTHORITY=/dev/null xdotool getmouselocation >/dev/null 2>&1 || fail "the X server $DISPLAY admits clients without the cookie"

# The id of the visible window whose name matches, once it is stable, or "" after TRIES looks 0.3 s
# apart (default 100, about 30 s). Windows whose ids are listed in EXCEPT (one a line) are passed over,
# so a second window of the same name can be told from the first.
wait_for_window() {
    local pattern=$1 tries=${2:-100} except=${3-} window= previous=
    for _ in $(seq "$tries"); do
        window=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | grep -vxF -e "${except:-none}" |
            head -n 1 || true)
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
