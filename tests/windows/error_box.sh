#!/usr/bin/env bash
# The Windows program under Wine, through its real window, for a user whose temporary folder has a name
# no ANSI code page can spell (as a user's name in the profile path may): with a folder at its result
# file's path, "Создать" shows the error box naming the path exactly (its text read as Windows users
# copy it, with Ctrl+C); the box is answered with Enter, the folder is left alone, and once it is gone
# the next "Создать" writes the file. Closing then ends the program with exit code 0.
# Usage: error_box.sh KORVANE BANNER_PROXY WINE_RUN WINE_PREFIX
set -euo pipefail
korvane=$1 banner_proxy=$2 wine_run=$3 wine_prefix=$4
source "$(dirname "${BASH_SOURCE[0]}")/wine_window.sh"

# The user's temporary folder, as Windows keeps it in the user's environment.
temp_name='Пользователь-雪-𝄞'
set_temp() {
    local name
    for name in TEMP TMP; do
        set_registry_value 'HKCU\Environment' "$name" "${2:-REG_SZ}" "$1"
    done
}
mkdir -p "$temp_dir/$temp_name"
[ "$(id -u)" -ne 0 ] || chown "$wine_user" "$temp_dir/$temp_name"
set_temp "$windows_temp\\$temp_name"
# The value as it was, unexpanded.
run_at_exit+=('set_temp "$temp_value" REG_EXPAND_SZ; rm -rf "$temp_dir/$temp_name"')
instances=$temp_dir/$temp_name/korvane

start_program
mkdir "$result"
chown "$wine_user" "$result"
click "${create_button[@]}"
box=$(wait_for_window '^Korvaane by Quennick$' 200)
[ -n "$box" ] || fail "no error box (captioned \"Korvaane by Quennick\") after Создать with a folder at the path"
timeout 10 xdotool windowfocus --sync "$box"
xdotool key ctrl+c
copied=
for _ in $(seq 50); do
    copied=$(timeout 5 xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null | tr -d '\r' || true)
    [ -n "$copied" ] && break
    sleep 0.1
done
grep -qxF "Cannot create file $(windows_path "$result")." <<<"$copied" || fail "the box says:
$copied"
[ -d "$result" ] || fail "the folder at $(windows_path "$result") was touched"

xdotool key Return
for _ in $(seq 100); do xdotool search --onlyvisible --name '^Korvaane by Quennick$' >/dev/null 2>&1 || break; sleep 0.1; done
xdotool search --onlyvisible --name '^Korvaane by Quennick$' >/dev/null 2>&1 && fail "Enter did not close the box"

rmdir "$result"
timeout 10 xdotool windowfocus --sync "$window"
click "${create_button[@]}"
ansi '<a href="Введите адрес сайта" target="_blank"><img src="http://cache.gametracker.com/server_info/Введите IP:Введите порт/b_560_95_1.png" border="0" width="560" height="95" alt=""/></a>' |
    expect_result "after the folder has gone: "

close_program
[ "$exit_status" -eq 0 ] || fail "exit code $exit_status after Alt+F4"
echo "error box: \"Cannot create file $(windows_path "$result").\" for a folder at the path; the next Создать wrote the file; exit code 0"
