# Sourced by the Windows window tests: the program under Wine on the tests' private X server
# (tests/e2e/xserver.sh), the Wine prefix's drive C:, and helpers to drive the window with the mouse
# and keyboard. Everything is stopped and removed on exit. Expects korvane, wine_run and wine_prefix.
# shellcheck shell=bash

# Wine gives Windows programs the ANSI code page of its locale: Russian, as the program's users have.
export KORVANE_WINE_LOCALE=ru_RU.UTF-8
# Wine's own messages would only clutter the logs read on failure.
export WINEDEBUG=-all

source "$(dirname "${BASH_SOURCE[0]}")/../e2e/xserver.sh"
proxy_pid=
# After the program, in this order, while the X server still runs: the banner proxy, then Wine.
run_at_exit+=('[ -z "$proxy_pid" ] || kill "$proxy_pid" 2>/dev/null' '"$wine_run" "$wine_prefix" --stop')

# As root, Wine runs as nobody (see wine-run).
wine_user=$(id -un)
[ "$(id -u)" -eq 0 ] && wine_user=nobody

# A Russian user's keyboard, US and Russian layouts, set before Wine reads it: xdotool types Cyrillic
# by switching the layout, where a key it maps for the moment would be gone before Wine looked it up.
setxkbmap -layout us,ru || fail "setxkbmap could not set the US and Russian keyboard layouts"

# The prefix is made (and Wine started) before the clock of any wait below runs.
"$wine_run" "$wine_prefix" || fail "cannot start Wine"
drive_c=$("$wine_run" "$wine_prefix" --where)/drive_c
# The value NAME of the registry key KEY, as stored (unexpanded).
registry_value() {
    "$wine_run" "$wine_prefix" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}

# The folder under drive_c of a Windows path on C:.
unix_path() {
    local path=${1#[Cc]:}
    printf '%s%s' "$drive_c" "${path//\\//}"
}

# The user's temporary folder as Windows hands it to programs: the user's TEMP, which Wine 10 sets, as
# Windows does, to %USERPROFILE%\AppData\Local\Temp (older Wine: C:\users\USER\Temp).
temp_value=$(registry_value 'HKCU\Environment' TEMP)
[ -n "$temp_value" ] || fail "the Wine prefix has no TEMP for the user"
windows_temp=${temp_value//%USERPROFILE%/C:\\users\\$wine_user}
temp_dir=$(unix_path "$windows_temp")
[ -d "$temp_dir" ] || fail "the user's temporary folder $windows_temp ($temp_dir) is missing"

# Usage: run_qt_test NAME WHAT PROGRAM [ARG...]. Runs a Qt Test program under Wine with its report in
# the user's temporary folder as NAME.txt (Wine hands it no console of the caller's) and keeps the
# report, without CRs, in qt_report; a failure fails after WHAT with the report (read in the Russian
# ANSI code page) and Wine's output. The caller's environment goes along.
run_qt_test() {
    local name=$1 what=$2 report=$temp_dir/$1.txt
    shift 2
    rm -f "$report"
    "$wine_run" "$wine_prefix" "$@" -o "$windows_temp\\$name.txt,txt" >"$work/$name.log" 2>&1 || fail "$what:
$(tr -d '\r' <"$report" 2>/dev/null | iconv -f CP1251 -t UTF-8) $(cat "$work/$name.log")"
    qt_report=$(tr -d '\r' <"$report")
}

# Each window keeps its result file in a folder of its own in the user's temporary folder:
# korvane\run-XXXXXX\result.html. Nothing of an earlier run stands in for this run's.
instances=$temp_dir/korvane
rm -rf "$instances"
result= instance=

# The instance folders there now, one a line.
instance_folders() {
    find "$instances" -mindepth 1 -maxdepth 1 -type d -name 'run-*' 2>/dev/null | sort || true
}

# The Windows form of a path under drive_c, as the program names it.
windows_path() {
    local path=${1#"$drive_c"}
    printf 'C:%s' "${path//\//\\}"
}

# Text as the program writes it: in the ANSI code page of its Russian Windows, each line ending in CR LF.
ansi() {
    printf '%s\r\n' "$@" | iconv -f UTF-8 -t CP1251
}

# Sets the value NAME of the registry key KEY to DATA of TYPE (REG_SZ, REG_DWORD, REG_BINARY, ...).
set_registry_value() {
    "$wine_run" "$wine_prefix" reg add "$1" /v "$2" /t "$3" /d "$4" /f >/dev/null 2>&1 ||
        fail "cannot set $2 in $1 of the Wine registry"
}

# Points Windows' system proxy (Internet Options, "Use a proxy server") at 127.0.0.1:PORT, for every
# program of the prefix, as the settings Windows keeps per connection.
use_system_proxy() {
    local server=127.0.0.1:$1 le32
    le32() { printf '%02x%02x%02x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }
    # Version 0x46 settings, counter 1, flags: a named proxy; then the server, an empty bypass list and
    # no configuration script, each as a length and its characters.
    local settings
    settings=$(le32 0x46)$(le32 1)$(le32 2)$(le32 ${#server})$(printf '%s' "$server" | od -An -tx1 | tr -d ' \n')$(le32 0)$(le32 0)
    set_registry_value 'HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings\Connections' \
        DefaultConnectionSettings REG_BINARY "$settings"
}

# Starts the banner proxy (a Windows program too) and the system proxy setting that leads to it.
start_banner_proxy() {
    "$wine_run" "$wine_prefix" "$banner_proxy" >"$work/proxy.log" 2>"$work/proxy.err" &
    proxy_pid=$!
    local port=
    for _ in $(seq 300); do
        port=$(sed -n 's/^PORT \([0-9]*\).*/\1/p' "$work/proxy.log")
        [ -n "$port" ] && break
        kill -0 "$proxy_pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$port" ] || fail "the banner proxy did not start: $(cat "$work/proxy.err")"
    use_system_proxy "$port"
}

# The proxy's record of requests, "GET address" each, without the CR of Windows' line ends.
requests() {
    tr -d '\r' <"$work/proxy.log" | grep '^GET ' || true
}

# Starts the program (or the Windows command given, which starts it and waits for its end) and waits
# for its window; sets app_pid, window, and instance and result (its folder and result file). A window
# already open is left out of the search by its id.
start_program() {
    local before others
    before=$(instance_folders)
    others=$(xdotool search --onlyvisible --name '^Korvane by Quennick 1\.0$' 2>/dev/null || true)
    [ $# -gt 0 ] || set -- "$korvane"
    "$wine_run" "$wine_prefix" "$@" >"$work/korvane.log" 2>&1 &
    app_pid=$!
    # Wine starts slowly on a busy machine: about 60 s.
    window=$(wait_for_window '^Korvane by Quennick 1\.0$' 200 "$others")
    [ -n "$window" ] || fail "the window did not appear"
    instance=$(comm -13 <(printf '%s\n' "$before") <(instance_folders) | head -n 1)
    [ -n "$instance" ] || fail "the window made no folder of its own in $(windows_path "$instances")"
    result=$instance/result.html
    timeout 10 xdotool windowfocus --sync "$window"
    sleep 0.5
}

# Clicks at X,Y of the main window's client area.
click() {
    xdotool mousemove --window "$window" "$1" "$2" click 1
}

# Places of the controls in the window (centres, from the form's layout).
create_button=(208 364)
site_field=(496 266)
ip_field=(496 290)
port_field=(496 314)
kind_selector() { echo 430 $((48 + 24 * ($1 - 1))); }

# Replaces the whole text of the field at X,Y by typing TEXT. Delete and the cursor keys are editing
# keys, which the numeric filter lets through.
type_into() {
    click "$1" "$2"
    xdotool key End shift+Home Delete
    [ -z "$3" ] || xdotool type --delay 20 "$3"
}

# Waits until the result file holds exactly the bytes on stdin; fails after about 10 s with both shown.
expect_result() {
    local expected
    expected=$(od -An -c)
    for _ in $(seq 100); do
        [ -f "$result" ] && [ "$(od -An -c "$result")" = "$expected" ] && return 0
        sleep 0.1
    done
    [ -f "$result" ] || fail "${1:-}no file at $(windows_path "$result"); the folder holds: $(ls -A "$instance" 2>&1)
the program's output: $(tail -n 20 "$work/korvane.log" 2>/dev/null)"
    fail "${1:-}$(windows_path "$result") holds
$(od -An -c "$result")
instead of
$expected"
}

# Closes the window as a user of Windows does (Alt+F4) and waits for the program's end; sets exit_status.
close_program() {
    timeout 10 xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key alt+F4
    exit_status=
    for _ in $(seq 300); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$app_pid" 2>/dev/null && fail "the program did not end within 30 s of Alt+F4"
    exit_status=0
    wait "$app_pid" || exit_status=$?
    app_pid=
}
