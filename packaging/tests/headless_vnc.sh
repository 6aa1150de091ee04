#!/usr/bin/env bash
# Usage: headless_vnc.sh SCRIPTS-COMMON-SH|KORVANE-VNC PROGRAM SESSION-SH
# With no display, the run script's launcher (sourced from scripts/common.sh), or the package's
# korvane-vnc, which is the same launcher run as a command, even where a display is named, serves the window by VNC on 127.0.0.1 only, behind a
# password, on an X server that admits the program alone; tells how to reach it; and however the
# program ends, takes the screen down and removes the run's files, closing the program first. Killed
# itself, it leaves no screen or files behind, and a later run clears what a killed one left.
set -euo pipefail
launcher_file=$1 program=$2
# The package's command, run as it is: the display it is given is passed over.
packaged=
[ "$(basename "$launcher_file")" = korvane-vnc ] && packaged=1
source "$3"
command -v Xvnc >/dev/null || fail "Xvnc is missing (Debian package tigervnc-standalone-server)"
launcher=
# Asked to end, the launcher closes the program first; then its whole group goes.
stop_launcher() {
    [ -n "$launcher" ] || return 0
    kill -TERM "$launcher" 2>/dev/null
    for _ in $(seq 100); do kill -0 "$launcher" 2>/dev/null || break; sleep 0.1; done
    kill -KILL -- "-$launcher" 2>/dev/null
    wait 2>/dev/null
}
run_at_exit+=(stop_launcher)

failures=0
failed() { echo "FAIL: $*"; failures=$((failures + 1)); }
# Says "ok: $2" when nothing failed since the count $1.
ok_since() { [ "$failures" -ne "$1" ] || echo "ok: $2"; }
listening() { (exec 3<>"/dev/tcp/$1/$2") 2>/dev/null; }
mkdir -m 700 "$work/tmp"
# The run folders of the launchers started here, and those they left.
run_folders() { ls -d "$work/tmp"/korvane-vnc.* 2>/dev/null || true; }

# Starts the launcher in a process group of its own, as a terminal would, on a free port; sets port,
# launcher, app (the program's process id), display and xauthority (the program's own), then waits for
# the window and sets window (empty if it did not come).
start() {
    local attempt candidate
    # A port free when looked at can be taken before the server binds it: then another one.
    for attempt in 1 2 3 4 5; do
        port=
        for candidate in $(shuf -i 20000-60000 -n 50); do
            listening 127.0.0.1 "$candidate" || { port=$candidate; break; }
        done
        [ -n "$port" ] || fail "found no free port"
        if [ -n "$packaged" ]; then
            env -u XAUTHORITY DISPLAY=:9999 WAYLAND_DISPLAY=korvane-none KORVANE_VNC_PORT="$port" \
                XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" TMPDIR="$work/tmp" setsid "$launcher_file" \
                >"$work/out" 2>"$work/err" &
        else
            env -u DISPLAY -u WAYLAND_DISPLAY -u XAUTHORITY KORVANE_VNC_PORT="$port" \
                XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" TMPDIR="$work/tmp" \
                setsid bash -c 'set -euo pipefail; source "$1"; korvane_launch "$2"' launch "$launcher_file" "$program" \
                >"$work/out" 2>"$work/err" &
        fi
        launcher=$!
        app=
        for _ in $(seq 300); do
            app=$(ps -o pid=,comm= --ppid "$launcher" | awk '$2 == "korvane" { print $1 }') || true
            [ -n "$app" ] && grep -q 'ssh -L' "$work/err" && break
            kill -0 "$launcher" 2>/dev/null || break
            sleep 0.2
        done
        [ -z "$app" ] && ! kill -0 "$launcher" 2>/dev/null && grep -q 'is the port taken?' "$work/err" || break
        wait "$launcher" || true
    done
    if [ -z "$app" ] || ! grep -q 'ssh -L' "$work/err"; then
        cat "$work/err"
        fail "the launcher did not announce a VNC server and start the program"
    fi
    environment=$(tr '\0' '\n' <"/proc/$app/environ")
    display=$(sed -n 's/^DISPLAY=//p' <<<"$environment")
    xauthority=$(sed -n 's/^XAUTHORITY=//p' <<<"$environment")
    window=
    for _ in $(seq 300); do
        window=$(DISPLAY=$display XAUTHORITY=$xauthority \
                 xdotool search --onlyvisible --name '^Korvane by Quennick 1\.0$' 2>/dev/null | head -n 1) || true
        [ -n "$window" ] && break
        sleep 0.2
    done
}

# Waits for the launcher to end and checks that it left nothing behind; sets status.
check_stopped() {
    local how=$1
    status=0
    wait "$launcher" 2>/dev/null || status=$?
    launcher=
    if listening 127.0.0.1 "$port"; then failed "$how: the VNC server is still up"; fi
    [ -e "/tmp/.X${display#:}-lock" ] && failed "$how: the virtual screen $display is still there"
    [ -n "$xauthority" ] && [ -e "$(dirname "$xauthority")" ] && failed "$how: the run's folder $(dirname "$xauthority") remains"
    kill -0 "$app" 2>/dev/null && failed "$how: the program is still running"
    return 0
}

start
grep -v -e '^qt\.' -e '^QStandardPaths' "$work/err" || true
exec 3<>"/dev/tcp/127.0.0.1/$port"
IFS= read -r -t 20 -N 12 handshake <&3 || true
if [[ "$handshake" =~ ^RFB\ 003\.00[0-9]$'\n'$ ]]; then
    echo "ok: 127.0.0.1:$port answers ${handshake%$'\n'}"
else
    failed "127.0.0.1:$port answered '$handshake', not an RFB 3.x greeting"
fi
# The security types offered: a count, then one byte each. Only VNC authentication (2), never none (1).
printf 'RFB 003.008\n' >&3
types=$(timeout 20 head -c 2 <&3 | od -An -tu1 | tr -s ' ' | sed 's/^ //')
exec 3<&-
if [ "$types" = "1 2" ]; then echo "ok: the server asks for a password"; else
    failed "the server offers security types '$types', not the password alone (1 2)"; fi
grep -qE "password: [0-9a-f]{8}$" "$work/err" || failed "no password for this run shown"
# Bound to 127.0.0.1 itself, so another loopback address is refused (one on all interfaces would answer).
if listening 127.0.0.2 "$port"; then failed "the VNC server also answers on 127.0.0.2: it is not bound to 127.0.0.1 only"
else echo "ok: nothing answers on 127.0.0.2:$port"; fi
sockets=$(ss -Hltn "sport = :$port" | awk '{ print $4 }' | sort -u | tr '\n' ' ')
if [ "$sockets" = "127.0.0.1:$port " ]; then echo "ok: the only socket listening on port $port is 127.0.0.1's"
else failed "listening on port $port: '$sockets', not 127.0.0.1 alone"; fi

grep -qF "ssh -L $port:127.0.0.1:$port " "$work/err" || failed "no SSH tunnel line for port $port"
# On the served screen whatever the session names: X11, no Wayland display.
if grep -qx 'QT_QPA_PLATFORM=xcb' <<<"$environment" && ! grep -q '^WAYLAND_DISPLAY=' <<<"$environment"; then
    echo "ok: the program runs on X11 (QT_QPA_PLATFORM=xcb), with no WAYLAND_DISPLAY"
else failed "the program's QT_QPA_PLATFORM or WAYLAND_DISPLAY would take it off the served screen"; fi
grep -qF "VNC viewer at localhost:$port" "$work/err" || failed "no word on the VNC viewer"

# The X server: the program's cookie opens it, no cookie does not, neither for this user nor another.
grep -qF "virtual screen $display," "$work/err" || failed "the program runs on '$display', not on the screen announced"
if [ -n "$window" ]; then echo "ok: with the program's XAUTHORITY, its window is on the served screen $display"
else failed "no window 'Korvane by Quennick 1.0' on the served screen '$display' with the program's XAUTHORITY"; fi
[ -n "$xauthority" ] || failed "the program has no XAUTHORITY"
if DISPLAY=$display XAUTHORITY=/dev/null xdpyinfo >/dev/null 2>&1; then failed "the X server $display admits a client without the cookie"
else echo "ok: without the cookie, the X server $display refuses this user"; fi
# The server holds the display's abstract socket name too: were it free, another user could take it and
# receive the program's connection, cookie included (clients try that name first).
grep -q " @/tmp/\.X11-unix/X${display#:}\$" /proc/net/unix && echo "ok: the X server holds the abstract socket of $display" ||
    failed "nothing listens on the abstract socket of $display: another user could take that name"
if [ "$(id -u)" -eq 0 ]; then
    # Another local user, with nothing of the run's: neither the display nor the cookie's file opens.
    as_other() { setpriv --reuid=nobody --regid=nogroup --clear-groups env -i PATH="$PATH" HOME=/ "$@"; }
    if as_other xwininfo -display "$display" -root -tree >/dev/null 2>&1; then
        failed "user nobody can open the X server $display"
    else echo "ok: user nobody cannot open the X server $display"; fi
    if [ -n "$xauthority" ]; then
        if as_other cat "$xauthority" >/dev/null 2>&1; then failed "user nobody can read the cookie in $xauthority"
        else echo "ok: user nobody cannot read the run's cookie"; fi
        # With a copy of the cookie the same user gets in: the refusal above is the cookie's doing.
        copy=$(mktemp) && cp "$xauthority" "$copy" && chmod 644 "$copy"
        as_other env XAUTHORITY="$copy" xwininfo -display "$display" -root >/dev/null 2>&1 ||
            failed "user nobody cannot open the X server $display even with the cookie: the check above proves nothing"
        rm -f "$copy"
    fi
fi

# However the program ends, the launcher stops the VNC server and removes the run's files. Asked to end,
# it closes the program first: the result file goes, as at any close, and the exit code is 0.
before=$failures
kill -KILL "$app"
check_stopped "program killed alone"
[ "$status" -eq 137 ] || failed "program killed alone: the launcher ended with $status, not the program's 137"
ok_since "$before" "after the program was killed alone, no VNC server, screen or run files remain"

# TERM: to the launcher alone; INT: to its whole process group, as Ctrl+C in a terminal.
for signal in TERM INT; do
    before=$failures
    start
    [ -n "$window" ] || { failed "SIG$signal: no window"; kill -TERM "$launcher"; check_stopped "SIG$signal"; continue; }
    export DISPLAY=$display XAUTHORITY=$xauthority
    xdotool windowfocus --sync "$window"
    xdotool mousemove --window "$window" 208 364 click 1   # Создать
    unset DISPLAY XAUTHORITY
    result=
    for _ in $(seq 50); do result=$(result_file); [ -n "$result" ] && break; sleep 0.1; done
    [ -n "$result" ] || failed "SIG$signal: no result file after Создать"
    if [ "$signal" = TERM ]; then kill -TERM "$launcher"; else kill -INT -- "-$launcher"; fi
    check_stopped "SIG$signal"
    [ "$status" -eq 0 ] || failed "SIG$signal: the launcher ended with $status, not the program's 0"
    no_instance_folder_left || failed "SIG$signal: the result file or its folder is still there"
    ok_since "$before" "SIG$signal: the program closed (result file removed, exit code 0), then the VNC server stopped"
done

# Killed, the launcher runs no trap: the X server still goes (the kernel's signal at its parent's
# death), the program with its screen, and the run's folder with its secrets, within a bounded wait.
# KILL: to the launcher alone; to its whole process group, as a closed terminal's session could be.
gone_within() {  # SECONDS CONDITION...: true once the condition fails
    local _
    for _ in $(seq $(($1 * 10))); do "${@:2}" || return 0; sleep 0.1; done
    return 1
}
for target in "the launcher alone" "the launcher's process group"; do
    before=$failures
    start
    folder=$(dirname "$xauthority")
    if [ "$target" = "the launcher alone" ]; then kill -KILL "$launcher"; else kill -KILL -- "-$launcher"; fi
    wait "$launcher" 2>/dev/null || true
    launcher=
    gone_within 10 listening 127.0.0.1 "$port" || failed "$target killed: the VNC server is still up"
    gone_within 10 test -e "/tmp/.X${display#:}-lock" || failed "$target killed: the screen $display is still there"
    gone_within 10 test -e "$folder" || failed "$target killed: the run's folder $folder remains"
    gone_within 30 kill -0 "$app" 2>/dev/null || failed "$target killed: the program is still running"
    ok_since "$before" "$target killed: no VNC server, screen, program or run's folder remains"
done

# What a killed run left, should its folder's remover and the kernel's signal have missed (killed with
# it, say): its folder with the secrets and its X server. The next run clears it, and never another
# live run's.
before=$failures
start
live=("$launcher" "$port" "$(dirname "$xauthority")" "$display" "$app")
stale=$work/tmp/korvane-vnc.stale
mkdir -m 700 "$stale"
printf 'old\n' | vncpasswd -f >"$stale/passwd"
cp "$xauthority" "$stale/xauthority"
stale_port=$(shuf -i 20000-60000 -n 1)
(setsid Xvnc -displayfd 5 -auth "$stale/xauthority" -nolisten tcp -interface 127.0.0.1 -rfbport "$stale_port" \
    -SecurityTypes VncAuth -PasswordFile "$stale/passwd" 5>"$stale/display" >/dev/null 2>&1 &
 echo $! >"$stale/xvnc.pid")
stale_xvnc=$(cat "$stale/xvnc.pid")
stop_at_exit+=("$stale_xvnc")
for _ in $(seq 100); do [ -s "$stale/display" ] && break; sleep 0.1; done
[ -s "$stale/display" ] || failed "the left-behind X server did not start"
start
kill -0 "$stale_xvnc" 2>/dev/null && failed "the next run left the killed run's X server running"
[ -e "$stale" ] && failed "the next run left the killed run's folder $stale"
[ -e "${live[2]}" ] || failed "the next run removed the live run's folder ${live[2]}"
listening 127.0.0.1 "${live[1]}" || failed "the next run stopped the live run's VNC server"
kill -TERM "$launcher"
check_stopped "the next run, ended"
launcher=${live[0]} port=${live[1]} xauthority=${live[2]}/xauthority display=${live[3]} app=${live[4]}
kill -TERM "$launcher"
check_stopped "the live run, ended"
[ -z "$(run_folders)" ] || failed "run folders remain: $(run_folders)"
ok_since "$before" "a later run removed what a killed run left (folder, X server) and left a live run alone"

[ "$failures" -eq 0 ] || exit 1
echo "OK: headless start served by VNC on 127.0.0.1, for the program alone, cleaned up however it ends"
