#!/usr/bin/env bash
# Usage: headless_vnc.sh SCRIPTS-COMMON-SH PROGRAM
# With no display, the run script's launcher serves the window by VNC on 127.0.0.1 only, tells how to
# reach it, and takes its virtual screen down when stopped.
set -euo pipefail
common=$1 program=$2
command -v Xvnc >/dev/null || { echo "FAIL: Xvnc is missing (Debian package tigervnc-standalone-server)"; exit 1; }
work=$(mktemp -d)
launcher=
cleanup() {
    [ -n "$launcher" ] && kill "$launcher" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

listening() { (exec 3<>"/dev/tcp/$1/$2") 2>/dev/null; }
port=
for candidate in $(shuf -i 20000-60000 -n 50); do
    listening 127.0.0.1 "$candidate" || { port=$candidate; break; }
done
[ -n "$port" ] || { echo "FAIL: found no free port"; exit 1; }

mkdir -m 700 "$work/runtime"
# The launcher itself must turn the sandbox off as root, so the variable is not passed in.
env -u DISPLAY -u WAYLAND_DISPLAY -u QTWEBENGINE_DISABLE_SANDBOX KORVANE_VNC_PORT="$port" \
    XDG_RUNTIME_DIR="$work/runtime" \
    bash -c 'set -euo pipefail; source "$1"; korvane_launch "$2"' launch "$common" "$program" \
    >"$work/out" 2>"$work/err" &
launcher=$!
for _ in $(seq 300); do
    grep -q 'ssh -L' "$work/err" && break
    kill -0 "$launcher" 2>/dev/null || break
    sleep 0.2
done
if ! grep -q 'ssh -L' "$work/err"; then
    cat "$work/err"
    echo "FAIL: the launcher did not announce a VNC server"
    exit 1
fi
cat "$work/err" | grep -v -e '^qt\.' -e '^QStandardPaths' || true

fail=0
exec 3<>"/dev/tcp/127.0.0.1/$port"
IFS= read -r -t 20 -N 12 handshake <&3 || true
if [[ "$handshake" =~ ^RFB\ 003\.00[0-9]$'\n'$ ]]; then
    echo "ok: 127.0.0.1:$port answers ${handshake%$'\n'}"
else
    echo "FAIL: 127.0.0.1:$port answered '$handshake', not an RFB 3.x greeting"
    fail=1
fi
# The security types offered: a count, then one byte each. Only VNC authentication (2), never none (1).
printf 'RFB 003.008\n' >&3
types=$(timeout 20 head -c 2 <&3 | od -An -tu1 | tr -s ' ' | sed 's/^ //')
exec 3<&-
if [ "$types" = "1 2" ]; then
    echo "ok: the server asks for a password"
else
    echo "FAIL: the server offers security types '$types', not the password alone (1 2)"
    fail=1
fi
grep -qE "password: [0-9a-f]{8}$" "$work/err" || { echo "FAIL: no password for this run shown"; fail=1; }
# Bound to 127.0.0.1 itself, so another loopback address is refused (one on all interfaces would answer).
if listening 127.0.0.2 "$port"; then
    echo "FAIL: the VNC server also answers on 127.0.0.2: it is not bound to 127.0.0.1 only"
    fail=1
else
    echo "ok: nothing answers on 127.0.0.2:$port"
fi

grep -qF "ssh -L $port:127.0.0.1:$port " "$work/err" || { echo "FAIL: no SSH tunnel line for port $port"; fail=1; }
grep -qF "VNC viewer at localhost:$port" "$work/err" || { echo "FAIL: no word on the VNC viewer"; fail=1; }
if [ "$(id -u)" -eq 0 ]; then
    grep -qF "QTWEBENGINE_DISABLE_SANDBOX=1" "$work/err" || { echo "FAIL: as root, no notice that the sandbox is off"; fail=1; }
fi

display=$(sed -n 's/.*virtual screen \(:[0-9]*\),.*/\1/p' "$work/err")
window=
for _ in $(seq 300); do
    window=$(DISPLAY=$display xdotool search --onlyvisible --name '^Korvane by Quennick 1\.0$' 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    sleep 0.2
done
if [ -n "$window" ]; then echo "ok: the window is on the served screen $display"; else
    echo "FAIL: no window 'Korvane by Quennick 1.0' on the served screen '$display'"; fail=1; fi

kill "$launcher"
wait "$launcher" 2>/dev/null || true
launcher=
if listening 127.0.0.1 "$port"; then echo "FAIL: the VNC server is still up after the launcher stopped"; fail=1; fi
if [ -n "$display" ] && [ -e "/tmp/.X${display#:}-lock" ]; then
    echo "FAIL: the virtual screen $display is still there after the launcher stopped"
    fail=1
fi
[ $fail -eq 0 ] && echo "OK: headless start served by VNC on 127.0.0.1:$port"
exit $fail
