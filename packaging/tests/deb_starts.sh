#!/usr/bin/env bash
# Usage: deb_starts.sh DEB-DIR WM-CLOSE XSERVER-SH
# Unpacks the .deb into a scratch root, checks that the program's libraries resolve, that where no
# window can be shown it says how to use korvane-vnc and ends with 0; starts it under Xvfb, waits for
# its window, closes it as a window manager would and expects exit code 0.
set -euo pipefail
dir=$1 closer=$2
source "$3"
debs=("$dir"/korvane_*.deb)
[ -f "${debs[0]}" ] || fail "no korvane_*.deb in $dir (the packaging.deb test makes it)"

dpkg -x "${debs[0]}" "$work/root"
program=$work/root/usr/bin/korvane
for file in "$program"; do
    if ldd "$file" | grep -q 'not found'; then
        ldd "$file" | grep 'not found'
        fail "libraries of the installed $file do not resolve"
    fi
    echo "ok: every library of $file resolves"
done

# Where no window can be shown, one line that names korvane-vnc, and exit code 0; Qt's own end would
# be its "Reinstalling the application may fix this problem" and abort's 134.
unused=0
while [ -e "/tmp/.X11-unix/X$unused" ] || grep -q "@/tmp/\.X11-unix/X$unused\$" /proc/net/unix; do unused=$((unused + 1)); done
declare -A no_window=(
    ["no display"]="-u DISPLAY -u WAYLAND_DISPLAY"
    ["a display without a server"]="-u WAYLAND_DISPLAY DISPLAY=:$unused"
    ["a display that refuses the program"]="-u WAYLAND_DISPLAY XAUTHORITY=/dev/null"
    ["a Wayland display without a compositor"]="-u DISPLAY WAYLAND_DISPLAY=korvane-none QT_QPA_PLATFORM=wayland"
)
for case in "${!no_window[@]}"; do
    # shellcheck disable=SC2086 # the case's words are env's arguments
    status=0
    out=$(timeout 60 env -u XDG_SESSION_TYPE ${no_window[$case]} "$program" 2>&1) || status=$?
    [ "$status" -eq 0 ] || fail "$case: exit code $status: $out"
    [ "$(wc -l <<<"$out")" -eq 1 ] && grep -q 'korvane-vnc' <<<"$out" ||
        fail "$case: not one line naming korvane-vnc: $out"
    no_instance_folder_left || fail "$case: an instance folder was left"
    echo "ok: $case: exit code 0 and: $out"
done

"$program" >"$work/korvane.log" 2>&1 &
app_pid=$!
window=$(wait_for_window '^Korvane by Quennick 1\.0$')
[ -n "$window" ] || fail "no window titled 'Korvane by Quennick 1.0' appeared"
echo "ok: window $window is up"

class=$(xprop -id "$window" WM_CLASS)
[ "$class" = 'WM_CLASS(STRING) = "korvane", "Korvaane by Quennick"' ] ||
    fail "$class (the desktop entry's StartupWMClass relies on it)"
# Not installed into /usr here, so the theme has no such icon: this is the built-in one.
# Set right after the first paint, so it may take a moment.
for _ in $(seq 50); do
    icon=$(xprop -len 100000000 -id "$window" _NET_WM_ICON)  # untruncated: it lists every size
    grep -q "(16 x 16)" <<<"$icon" && break
    sleep 0.1
done
for size in 16 32; do
    grep -q "($size x $size)" <<<"$icon" || fail "the window has no $size px icon"
done
echo "ok: WM_CLASS and the built-in 16 and 32 px icons are set"

"$closer" "$window"
for _ in $(seq 150); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.2; done
kill -0 "$app_pid" 2>/dev/null && fail "the program did not end within 30 s of its window being closed"
wait_for_exit
[ "$exit_status" -eq 0 ] || fail "exit code $exit_status after closing the window"
echo "OK: the packaged program starts, shows its window and ends with 0 when it is closed"
