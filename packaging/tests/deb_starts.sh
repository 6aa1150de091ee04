#!/usr/bin/env bash
# Usage: deb_starts.sh DEB-DIR WM-CLOSE XSERVER-SH
# Unpacks the .deb into a scratch root, checks that the program's libraries resolve, starts it under Xvfb,
# waits for its window, closes it as a window manager would and expects exit code 0.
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
