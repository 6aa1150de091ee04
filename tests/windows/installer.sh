#!/usr/bin/env bash
# The per-user installer under Wine, as a user and an administrator use it: a silent install
# (msiexec /i /qn) puts the program and its texts into the user's own programs folder, a Start menu
# entry and the entry in the user's list of apps; that Start menu entry starts the window, whose
# "Создать" writes the exact line; a silent uninstall (msiexec /x /qn) then leaves nothing of it:
# the user's files and the registry compared before and after. On a Windows older than 10 1809 it refuses.
# Usage: installer.sh BUILD_DIR VERSION WINE_RUN WINE_PREFIX
set -euo pipefail
build=$1 version=$2 wine_run=$3 wine_prefix=$4
korvane= banner_proxy=
source "$(dirname "${BASH_SOURCE[0]}")/wine_window.sh"

cmake --build "$build" --target installer >"$work/build.log" 2>&1 || fail "building the installer failed: $(tail -n 20 "$work/build.log")"
msi=$build/korvane-$version-win64.msi
[ -f "$msi" ] || fail "no $msi made"

profile=$drive_c/users/$wine_user
prefix=$(dirname "$drive_c")
# The installer where the user would have downloaded it; gone again before each snapshot.
copy=$profile/Downloads/korvane-$version-win64.msi
# What the user's files and the registry hold, with Wine stopped so the registry is on disk.
snapshot() {
    "$wine_run" "$wine_prefix" --stop
    rm -f "$copy"
    (cd "$profile" && find . -printf '%P\n' | sort)
    grep -h '^\[' "$prefix/user.reg" "$prefix/system.reg" | sed 's/\] [0-9]*$/]/' | sort
}
before=$(snapshot)
mkdir -p "$(dirname "$copy")"
cp "$msi" "$copy"
chmod a+r "$copy"
msi_path='C:\users\'$wine_user'\Downloads\korvane-'$version'-win64.msi'

"$wine_run" "$wine_prefix" msiexec /i "$msi_path" /qn >"$work/msiexec.log" 2>&1 || fail "the silent install failed"
installed=$profile/AppData/Local/Programs/Korvane
for file in korvane.exe README.txt LICENSE.txt LICENSE.Qt.LGPL-3.0.txt LICENSE.Qt.GPL-3.0.txt THIRD-PARTY-NOTICES.txt; do
    [ -f "$installed/$file" ] || fail "no $file in the user's programs folder after the install"
done
entry="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Korvaane by Quennick.lnk"
[ -f "$entry" ] || fail "no Start menu entry"
"$wine_run" "$wine_prefix" --stop
apps=$(grep -A40 'Installer\\\\UserData\\\\[^]]*\\\\InstallProperties\]' "$prefix/system.reg")
for value in '"DisplayName"="Korvaane by Quennick"' "\"DisplayVersion\"=\"$version\"" '"Publisher"="Korvane"' \
    '"NoModify"=dword:00000001'; do
    grep -qF "$value" <<<"$apps" || fail "the user's list of apps lacks $value:
$apps"
done
grep -q '"ProductIcon"=".*korvane.ico"' "$prefix/user.reg" || fail "the list of apps shows no icon for Korvane"

# The Start menu entry, opened as Explorer opens it, starts the window.
start_program start /wait /unix "$entry"
click "${create_button[@]}"
ansi '<a href="Введите адрес сайта" target="_blank"><img src="http://cache.gametracker.com/server_info/Введите IP:Введите порт/b_560_95_1.png" border="0" width="560" height="95" alt=""/></a>' |
    expect_result "started from the Start menu: "
close_program
# Started through the shell, the program may end a moment after the command that started it.
for _ in $(seq 100); do [ -e "$instance" ] || break; sleep 0.1; done
[ ! -e "$instance" ] || fail "$(windows_path "$instance") is still there after the window closed"

"$wine_run" "$wine_prefix" msiexec /x "$msi_path" /qn >>"$work/msiexec.log" 2>&1 || fail "the silent uninstall failed"
after=$(snapshot)
! grep -qiE 'korvane|quennick' "$prefix/user.reg" "$prefix/system.reg" ||
    fail "the registry still names Korvane: $(grep -iE 'korvane|quennick' "$prefix/user.reg" "$prefix/system.reg")"
# Windows Installer's own folders and keys (its records of products, components and upgrade codes, and
# the list of apps), made at a user's first install and kept empty by Windows; Korvane's entries in
# them are gone (no word of it is left in the registry, above).
left=$(comm -13 <(echo "$before") <(echo "$after") |
    grep -vxF -e 'AppData/Roaming/Microsoft/Installer' |
    grep -vE '^\[Software\\\\Microsoft\\\\(Windows\\\\CurrentVersion\\\\)?(Installer(\\\\[^]]*)?|Uninstall)\]$' || true)
[ -z "$left" ] || fail "the uninstall left behind:
$left"
[ -z "$(ls -A "$profile/AppData/Roaming/Microsoft/Installer" 2>/dev/null)" ] || fail "Windows Installer's folder keeps files of Korvane"

# On Windows 10 1803 (build 17134), older than the Qt inside needs, the installer refuses and installs
# nothing; the prefix gets its own build number back however this ends.
current_version='HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion'
build_number=$(registry_value "$current_version" CurrentBuildNumber)
[ "${build_number:-0}" -ge 17763 ] || fail "Wine's Windows build is ${build_number:-unknown}, older than the installer accepts"
run_at_exit=("set_registry_value '$current_version' CurrentBuildNumber REG_SZ $build_number" "${run_at_exit[@]}")
set_registry_value "$current_version" CurrentBuildNumber REG_SZ 17134
! "$wine_run" "$wine_prefix" msiexec /i "$msi_path" /qn >>"$work/msiexec.log" 2>&1 || fail "the installer installed on Windows build 17134"
[ ! -e "$installed" ] || fail "the refused install left $(windows_path "$installed")"
set_registry_value "$current_version" CurrentBuildNumber REG_SZ "$build_number"
echo "installer: $(basename "$msi") ($(stat -c %s "$msi") bytes) installed silently into $(windows_path "$installed"), started from its Start menu entry, uninstalled silently leaving nothing; refused on build 17134"
