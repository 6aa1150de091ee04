#!/usr/bin/env bash
# The real program in a real X server, driven with the keyboard and mouse as a new user would:
# start, type, choose, press "Создать", read the result file, close, exit code 0.
# The banner image comes from a local proxy that plays the monitoring service.
# Usage: real_window.sh KORVANE WM_CLOSE BANNER_PROXY SCREENSHOT
set -euo pipefail
korvane=$1 wm_close=$2 banner_proxy=$3 screenshot=$4

source "$(dirname "${BASH_SOURCE[0]}")/xserver.sh"

QT_QPA_PLATFORM=offscreen "$banner_proxy" >"$work/proxy.log" 2>"$work/proxy.err" &
stop_at_exit+=("$!")
for _ in $(seq 100); do grep -q '^PORT ' "$work/proxy.log" && break; sleep 0.1; done
port=$(sed -n 's/^PORT //p' "$work/proxy.log")
[ -n "$port" ] || fail "the banner proxy did not start: $(cat "$work/proxy.err")"
# The desktop's proxy setting, which the preview follows as a browser does.
export http_proxy="http://127.0.0.1:$port" no_proxy=

watch_windows
"$korvane" >"$work/korvane.log" 2>&1 &
app_pid=$!

window=$(wait_for_window '^Korvane by Quennick 1\.0$')
[ -n "$window" ] || fail "the window did not appear"
[ "$(xdotool getwindowname "$window")" = "Korvane by Quennick 1.0" ] || fail "caption is '$(xdotool getwindowname "$window")'"
size=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
[ "$size" = "594x392" ] || fail "window size is $size"
# Centred: without a window manager there is no frame to take into account.
place=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Position: \([0-9]*,[0-9]*\).*/\1/p')
[ "$place" = "343,204" ] || fail "window is at $place, not centred at 343,204"

xdotool windowfocus --sync "$window"
sleep 0.5
# The focus starts on the preview; four Tabs reach the site field, which Tab selects whole.
xdotool key Tab Tab Tab Tab
xdotool type --delay 20 'index.html'
xdotool key Tab
xdotool type --delay 20 '10.0.0.5x:'      # the filter drops the x and the colon
xdotool key Tab
xdotool type --delay 20 '27015'
xdotool mousemove --window "$window" 430 144 click 1   # MadFrager.ru - 350x19
xdotool mousemove --window "$window" 208 364 click 1   # Создать

expected='<a href="index.html" target="_blank"><img src="http://madfrager.ru/monitoring3/10.0.0.5/27015.jpg" border="0" width="350" height="19"  alt="" /></a>'
for _ in $(seq 50); do result=$(result_file); [ -n "$result" ] && break; sleep 0.1; done
[ -n "$result" ] || fail "no result file under $XDG_RUNTIME_DIR/korvane"
printf '%s\r\n' "$expected" | cmp - "$result" || { od -c "$result" | head; fail "result file differs"; }

# The preview asked the service for exactly the image of the line, and shows it.
image='http://madfrager.ru/monitoring3/10.0.0.5/27015.jpg'
for _ in $(seq 100); do grep -qxF "GET $image" "$work/proxy.log" && break; sleep 0.1; done
grep -qxF "GET $image" "$work/proxy.log" || fail "the preview did not request $image: $(cat "$work/proxy.log")"
[ "$(grep -c '^GET ' "$work/proxy.log")" -eq "$(grep -cxF "GET $image" "$work/proxy.log")" ] ||
    fail "the preview requested other addresses: $(cat "$work/proxy.log")"

sleep 1
# The browser arrived after the window was shown, into the same native window: never replaced.
expect_window_kept "$window"
import -window root -crop 594x392+343+204 "$screenshot" 2>/dev/null || import -window root "$screenshot"

"$wm_close" "$window"
wait_for_exit
[ "$exit_status" -eq 0 ] || fail "exit code $exit_status"
[ ! -e "$result" ] || fail "the result file is still there after close"
no_instance_folder_left || fail "the instance folder is still there after close: $(ls -A "$XDG_RUNTIME_DIR/korvane")"
echo "real window: typed, generated, closed; exit code 0"
