#!/usr/bin/env bash
# The real program on a Wayland desktop: Debian's weston, headless (pixman renderer; no X server, no
# Xwayland), with the environment a Wayland login gives, so the program picks Wayland by itself.
# A headless compositor has no keyboard or mouse, so the test drives the program as a screen reader
# does, through the accessibility bus, by the names its controls are spoken by: type, choose, press
# "Создать", read the result box and the result file. Only the compositor may ask a Wayland window
# to close, so the test ends the program as the end of a session does (SIGTERM), which closes the
# window as its close box does: the result file removed, exit code 0. The Wayland protocol log shows
# what the program asked the compositor for: its caption, its desktop entry, and one size as both
# its least and its greatest, which is how a Wayland window says it cannot be resized or maximised.
# Usage: wayland_window.sh KORVANE ATSPI_DRIVE BANNER_PROXY, with KORVANE_QT_VERSION the Qt built with
set -euo pipefail
korvane=$1 drive=$2 banner_proxy=$3
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"

# Nothing of the desktop the test itself runs in. The accessibility bus reads desktop settings, and
# a screen reader writes one: they stay in memory.
unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET QT_QPA_PLATFORM XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config GSETTINGS_BACKEND=memory
mkdir -p "$XDG_CONFIG_HOME"

# The compositor's socket is in the private runtime folder.
export WAYLAND_DISPLAY=korvane-test
weston --backend=headless-backend.so --use-pixman --width=1280 --height=800 --socket="$WAYLAND_DISPLAY" \
    --shell=desktop-shell.so --no-config --idle-time=0 --log="$work/weston.log" >"$work/weston.out" 2>&1 &
stop_at_exit+=("$!")
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] || fail "weston did not start: $(tail -n 5 "$work/weston.log")"

# The session bus, there as well; the accessibility bus that it starts ends with it.
dbus-daemon --session --nofork --address="unix:path=$XDG_RUNTIME_DIR/bus" --print-address=6 \
    6>"$work/bus-address" >"$work/dbus.log" 2>&1 &
stop_at_exit+=("$!")
for _ in $(seq 100); do [ -s "$work/bus-address" ] && break; sleep 0.1; done
[ -s "$work/bus-address" ] || fail "the session bus did not start: $(cat "$work/dbus.log")"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus-address")
export DBUS_SESSION_BUS_ADDRESS
"$drive" screen-reader || fail "the accessibility bus did not start"

# The banner images come from a local proxy that plays the monitoring service.
QT_QPA_PLATFORM=offscreen "$banner_proxy" >"$work/proxy.log" 2>"$work/proxy.err" &
stop_at_exit+=("$!")
for _ in $(seq 100); do grep -q '^PORT ' "$work/proxy.log" && break; sleep 0.1; done
port=$(sed -n 's/^PORT //p' "$work/proxy.log")
[ -n "$port" ] || fail "the banner proxy did not start: $(cat "$work/proxy.err")"
export http_proxy=http://127.0.0.1:$port

XDG_SESSION_TYPE=wayland WAYLAND_DEBUG=client "$korvane" >"$work/korvane.log" 2>&1 &
app_pid=$!

# One step through the accessibility bus; on failure, the controls as the bus shows them.
app='Korvaane by Quennick'
drive() { "$drive" "$app" "$@" || fail "$* failed; the controls: $("$drive" "$app" list 2>&1 | head -n 40)"; }
drive set 'Адрес сайта' 'index.html'
drive set 'IP сервера' '10.0.0.5'
drive set 'Порт сервера' '27015'
drive action 'MadFrager.ru - 350x19' Toggle
# As a screen reader does, the test asks to be told of what shows, and hears what Создать did.
"$drive" "$app" hear 60 >"$work/heard.log" 2>&1 &
stop_at_exit+=("$!")
for _ in $(seq 100); do grep -q '^listening' "$work/heard.log" && break; sleep 0.1; done
drive action 'Создать' Press

expected='<a href="index.html" target="_blank"><img src="http://madfrager.ru/monitoring3/10.0.0.5/27015.jpg" border="0" width="350" height="19"  alt="" /></a>'
for _ in $(seq 50); do result=$(result_file); [ -n "$result" ] && break; sleep 0.1; done
[ -n "$result" ] || fail "no result file under $XDG_RUNTIME_DIR/korvane"
printf '%s\r\n' "$expected" | cmp - "$result" || { od -c "$result" | head; fail "result file differs"; }
shown=$(drive text 'Результат')
[ "$shown" = "$expected" ] || fail "the result box says '$shown'"
image='http://madfrager.ru/monitoring3/10.0.0.5/27015.jpg'
for _ in $(seq 100); do grep -qxF "GET $image" "$work/proxy.log" && break; sleep 0.1; done
grep -qxF "GET $image" "$work/proxy.log" || fail "the preview did not request $image: $(cat "$work/proxy.log")"

# The window is a frame; the selectors are one group; after Создать a screen reader was told the
# banner's state in the preview and the line: Qt 6.8 and later announce it (politeness 1, polite),
# once, with no notification showing besides; Qt 6.4 has no announcement and shows the notification.
tree=$("$drive" "$app" list)
grep -qxF $'frame\tKorvane by Quennick 1.0' <<<"$tree" || fail "the window is no frame: $(head -n 3 <<<"$tree")"
grep -qxF $'  panel\tВид баннера' <<<"$tree" || fail "no group of selectors: $tree"
[ "$(grep -cE $'^    radio button\t' <<<"$tree")" -eq 9 ] || fail "the group does not hold the nine selectors: $tree"
said="Пример: баннер показан. Результат: $expected"
if printf '%s\n' 6.8 "$KORVANE_QT_VERSION" | sort -V -C; then
    told="announcement	1	$said" not_told='^notification	'
else
    told="notification	$said" not_told='^announcement	'
fi
for _ in $(seq 100); do grep -qxF "$told" "$work/heard.log" && break; sleep 0.1; done
grep -qxF "$told" "$work/heard.log" || fail "a screen reader heard: $(cat "$work/heard.log")"
! grep -qE "$not_told" "$work/heard.log" || fail "a screen reader was told twice: $(cat "$work/heard.log")"

kill -TERM "$app_pid"
wait_for_exit
[ "$exit_status" -eq 0 ] || fail "exit code $exit_status"
[ ! -e "$result" ] || fail "the result file is still there after close"
no_instance_folder_left || fail "the instance folder is still there after close: $(ls -A "$XDG_RUNTIME_DIR/korvane")"

# Lines of the protocol log start with a time stamp in brackets; requests are marked "->". libwayland
# 1.23 (Debian 13) puts the event queue's name in braces before the arrow and writes an object as
# interface#id, where 1.21 (Debian 12) wrote interface@id.
requests=$(grep -E '^\[ *[0-9]+\.[0-9]+\] +(\{[^}]*\} +)?-> ' "$work/korvane.log" || true)
last_request() { grep -oE "xdg_toplevel[@#][0-9]+\.$1\(.*\)" <<<"$requests" | tail -n 1 | sed 's/^[^.]*\.//'; }
[ "$(last_request set_title)" = 'set_title("Korvane by Quennick 1.0")' ] || fail "caption: $(last_request set_title)"
[ "$(last_request set_app_id)" = 'set_app_id("org.korvane.Korvane")' ] || fail "desktop id: $(last_request set_app_id)"
# weston offers no server-side frame, so Qt draws its own: 3 px a side and a 30 px title bar around the
# 594 x 392 client area. Qt 6.8 and later give the sizes in the window geometry's terms, as xdg-shell
# says, and that geometry takes in the frame; Qt 6.4 gave the client area's size.
size='594, 392'
if printf '%s\n' 6.8 "$KORVANE_QT_VERSION" | sort -V -C; then
    size='600, 425'
    geometry=$(grep -oE 'xdg_surface[@#][0-9]+\.set_window_geometry\(.*\)' <<<"$requests" | tail -n 1 | sed 's/^[^.]*\.//')
    [ "$geometry" = "set_window_geometry(0, 0, $size)" ] || fail "window geometry: $geometry"
fi
[ "$(last_request set_min_size)" = "set_min_size($size)" ] || fail "least size: $(last_request set_min_size)"
[ "$(last_request set_max_size)" = "set_max_size($size)" ] || fail "greatest size: $(last_request set_max_size)"
[ -z "$(last_request 'set_(maximized|fullscreen)')" ] || fail "the window asked to be maximised or full screen"

# Nothing but the protocol log in the terminal: no note about platform plugins.
noise=$(grep -vE '^\[ *[0-9]+\.[0-9]+\] ' "$work/korvane.log" || true)
[ -z "$noise" ] || fail "the program printed: $noise"
echo "a screen reader heard:"
cat "$work/heard.log"
echo "wayland window: typed, generated, closed; exit code 0"
