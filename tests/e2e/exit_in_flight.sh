#!/usr/bin/env bash
# Closing the window ends the program at once, whatever the preview still has in flight: a fetch
# that is never answered, a JPEG whose decoding would take minutes, a host name whose lookup is
# never answered. The result file and the instance folder are gone, and the exit code is 0.
# Prints how long each took to end after the close.
# Usage: exit_in_flight.sh KORVANE WM_CLOSE BANNER_PROXY [CASE...]
#   cases: stall, jpeg[=SCANS] (118,895 by default), dns; all three by default
set -euo pipefail
korvane=$1 wm_close=$2 banner_proxy=$3
shift 3
cases=("$@")
[ $# -gt 0 ] || cases=(stall jpeg dns)

source "$(dirname "${BASH_SOURCE[0]}")/xserver.sh"

# Starts the banner proxy with these arguments; sets port.
start_proxy() {
    QT_QPA_PLATFORM=offscreen "$banner_proxy" "$@" >"$work/proxy.log" 2>"$work/proxy.err" &
    proxy_pid=$!
    stop_at_exit+=("$proxy_pid")
    for _ in $(seq 300); do grep -q '^PORT ' "$work/proxy.log" && break; sleep 0.1; done
    port=$(sed -n 's/^PORT //p' "$work/proxy.log")
    [ -n "$port" ] || fail "the banner proxy did not start: $(cat "$work/proxy.err")"
}

# Fills the form as a user would and presses "Создать"; sets window and result.
generate() {
    window=$(wait_for_window '^Korvane by Quennick 1\.0$')
    [ -n "$window" ] || fail "$1: the window did not appear"
    xdotool windowfocus --sync "$window"
    sleep 0.5
    xdotool key Tab Tab Tab Tab
    xdotool type --delay 20 'index.html'
    xdotool key Tab
    xdotool type --delay 20 '10.0.0.5'
    xdotool key Tab
    xdotool type --delay 20 '27015'
    xdotool mousemove --window "$window" 208 364 click 1   # Создать
    for _ in $(seq 50); do result=$(result_file); [ -n "$result" ] && break; sleep 0.1; done
    [ -n "$result" ] || fail "$1: no result file"
}

# Closes the window and waits for the program's end, at most 90 s; fails unless it came within
# 5 s, with exit code 0 and nothing of the instance left.
close_and_time() {
    local start elapsed
    start=$(date +%s%N)
    "$wm_close" "$window"
    for _ in $(seq 1800); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
    elapsed=$((($(date +%s%N) - start) / 1000000))
    kill -0 "$app_pid" 2>/dev/null && fail "$1: still running 90 s after the close"
    wait_for_exit
    echo "$1: ended ${elapsed} ms after the close"
    [ "$elapsed" -lt 5000 ] || fail "$1: ended only ${elapsed} ms after the close"
    [ "$exit_status" -eq 0 ] || fail "$1: exit code $exit_status"
    [ ! -e "$result" ] || fail "$1: the result file is still there"
    no_instance_folder_left || fail "$1: the instance folder is still there"
}

for case in "${cases[@]}"; do
    case $case in
    stall | jpeg | jpeg=*)
        case $case in
        stall) start_proxy stall ;;
        jpeg) start_proxy jpeg 118895 ;;
        *) start_proxy jpeg "${case#jpeg=}" ;;
        esac
        http_proxy="http://127.0.0.1:$port" no_proxy='' "$korvane" >"$work/korvane.log" 2>&1 &
        app_pid=$!
        generate "$case"
        for _ in $(seq 100); do grep -q '^GET ' "$work/proxy.log" && break; sleep 0.1; done
        grep -q '^GET ' "$work/proxy.log" || fail "$case: the preview asked for no image"
        # The answer is on its way or being decoded (a 4096 x 4096 JPEG of a few scans takes about
        # a second).
        sleep 0.3
        close_and_time "$case"
        kill "$proxy_pid"
        ;;
    dns)
        # A network of its own, whose name server (this machine, as the namespace sees it) takes
        # every query and answers none; the program looks the image's host up itself.
        printf 'nameserver 127.0.0.1\n' >"$work/resolv.conf"
        if ! unshare -r -n -m true 2>/dev/null; then
            echo "dns: skipped, no user and network namespaces here (unshare -r -n -m)"
            continue
        fi
        # shellcheck disable=SC2016
        unshare -r -n -m bash -c '
            ip link set lo up && mount --bind "$1" /etc/resolv.conf || exit 1
            QT_QPA_PLATFORM=offscreen "$2" dns-sink >"$3/sink.log" 2>&1 &
            echo $! >"$3/sink.pid"
            for _ in $(seq 100); do grep -q READY "$3/sink.log" && break; sleep 0.1; done
            unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY
            exec "$4"' _ "$work/resolv.conf" "$banner_proxy" "$work" "$korvane" >"$work/korvane.log" 2>&1 &
        app_pid=$!
        for _ in $(seq 100); do [ -s "$work/sink.pid" ] && break; sleep 0.1; done
        stop_at_exit+=("$(cat "$work/sink.pid")")
        generate dns
        sleep 2
        close_and_time dns
        ;;
    *) fail "no case $case" ;;
    esac
done
