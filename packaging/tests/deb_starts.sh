#!/usr/bin/env bash
# Usage: deb_starts.sh DEB-DIR CLOSE-WINDOW-HELPER
# Unpacks the .deb into a scratch root, checks that the program's libraries resolve, starts it under Xvfb,
# waits for its window, closes it as a window manager would and expects exit code 0.
set -euo pipefail
dir=$1 closer=$2
debs=("$dir"/korvane_*.deb)
[ -f "${debs[0]}" ] || { echo "FAIL: no korvane_*.deb in $dir (the packaging.deb test makes it)"; exit 1; }
work=$(mktemp -d)
xvfb= app=
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

dpkg -x "${debs[0]}" "$work/root"
program=$work/root/usr/bin/korvane
if ldd "$program" | grep -q 'not found'; then
    ldd "$program" | grep 'not found'
    echo "FAIL: libraries of the installed program do not resolve"
    exit 1
fi
echo "ok: every library of $program resolves"

Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp 4>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
until [ -s "$work/display" ]; do
    kill -0 "$xvfb" 2>/dev/null || { cat "$work/xvfb.log"; echo "FAIL: Xvfb did not start"; exit 1; }
    sleep 0.2
done
export DISPLAY=":$(cat "$work/display")"
mkdir -m 700 "$work/runtime"
# Tests run as root; the program refuses that with the browser sandbox on.
QTWEBENGINE_DISABLE_SANDBOX=1 XDG_RUNTIME_DIR="$work/runtime" "$program" >"$work/app.log" 2>&1 &
app=$!

window=
for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name '^Korvane by Quennick 1\.0$' 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    kill -0 "$app" 2>/dev/null || break
    sleep 0.2
done
if [ -z "$window" ]; then
    tail -n 20 "$work/app.log"
    echo "FAIL: no window titled 'Korvane by Quennick 1.0' appeared"
    exit 1
fi
echo "ok: window $window is up"

fail=0
class=$(xprop -id "$window" WM_CLASS)
[ "$class" = 'WM_CLASS(STRING) = "korvane", "Korvaane by Quennick"' ] ||
    { echo "FAIL: $class (the desktop entry's StartupWMClass relies on it)"; fail=1; }
# Not installed into /usr here, so the theme has no such icon: this is the built-in one.
icon=$(xprop -len 100000000 -id "$window" _NET_WM_ICON)  # untruncated: it lists every size
for size in 16 32; do
    grep -q "($size x $size)" <<<"$icon" || { echo "FAIL: the window has no $size px icon"; fail=1; }
done
[ $fail -eq 0 ] && echo "ok: WM_CLASS and the built-in 16 and 32 px icons are set"

"$closer" "$window"
status=
for _ in $(seq 150); do
    if ! kill -0 "$app" 2>/dev/null; then
        wait "$app" && status=0 || status=$?
        app=
        break
    fi
    sleep 0.2
done
if [ -z "$status" ]; then
    echo "FAIL: the program did not end after its window was closed"
    exit 1
fi
[ "$status" -eq 0 ] || { tail -n 20 "$work/app.log"; echo "FAIL: exit code $status after closing the window"; fail=1; }
[ $fail -eq 0 ] && echo "OK: the packaged program starts, shows its window and ends with 0 when it is closed"
exit $fail
