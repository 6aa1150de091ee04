#!/usr/bin/env bash
# Usage: deb.sh BUILD-DIR OUT-DIR
# Builds the .deb with CPack and checks its control fields and its files.
set -euo pipefail
build=$1 out=$2
source "$(dirname "$0")/expected_files.sh"
for tool in dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (Debian package dpkg-dev)"; exit 1; }
done
rm -rf "$out"
mkdir -p "$out"
if ! cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
    cat "$out/cpack.log"
    echo "FAIL: cpack could not build the package"
    exit 1
fi
debs=("$out"/korvane_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: expected one korvane_*.deb in $out"; ls "$out"; exit 1; }
deb=${debs[0]}
echo "package: $deb"
dpkg-deb -f "$deb" Package Version Architecture Depends
fail=0
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = korvane ] || { echo "FAIL: Package is not korvane"; fail=1; }
[ "$(field Version)" = 1.0.0 ] || { echo "FAIL: Version is not 1.0.0"; fail=1; }
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || { echo "FAIL: wrong Architecture"; fail=1; }
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
# Named because they are loaded at run time, not linked.
for pkg in qt6-qpa-plugins qt6-wayland fonts-liberation; do
    grep -qx "$pkg" <<<"$depends" || { echo "FAIL: Depends lacks $pkg"; fail=1; }
done
# What korvane-vnc runs: with apt's default, Recommends are installed too.
recommends=$(field Recommends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
for pkg in tigervnc-standalone-server tigervnc-tools xauth; do
    grep -qx "$pkg" <<<"$recommends" || { echo "FAIL: Recommends lacks $pkg (korvane-vnc needs it)"; fail=1; }
done
# The maintainer and the homepage are the build's settings, never a stand-in passed off as real.
maintainer=$(sed -n 's/^KORVANE_MAINTAINER:[A-Z]*=//p' "$build/CMakeCache.txt")
homepage=$(sed -n 's/^KORVANE_HOMEPAGE:[A-Z]*=//p' "$build/CMakeCache.txt")
[ "$(field Maintainer)" = "$maintainer" ] || { echo "FAIL: Maintainer is '$(field Maintainer)', not the build's '$maintainer'"; fail=1; }
[ "$(field Homepage)" = "$homepage" ] || { echo "FAIL: Homepage is '$(field Homepage)', not the build's '$homepage'"; fail=1; }
# Found by dpkg-shlibdeps: the package of every library the program links, by the name this release gives
# it (Debian 13 renamed Qt's core library package libqt6core6t64 in the 64-bit time_t move), at least the
# version built against.
unpacked=$out/unpacked
dpkg-deb -x "$deb" "$unpacked"
needed=$(objdump -p "$unpacked/usr/bin/korvane" | awk '$1 == "NEEDED" { print $2 }')
resolved=$(ldd "$unpacked/usr/bin/korvane")
for lib in libQt6Widgets.so.6 libcurl.so.4 libQt6Core.so.6 libc.so.6 libstdc++.so.6; do
    grep -qx "$lib" <<<"$needed" || { echo "FAIL: the program does not link $lib"; fail=1; }
done
for lib in $needed; do
    path=$(awk -v lib="$lib" '$1 == lib && $2 == "=>" { print $3 }' <<<"$resolved")
    [ -n "$path" ] && [ -e "$path" ] || { echo "FAIL: $lib does not resolve"; fail=1; continue; }
    # dpkg knows a file by the path its package ships it at: /lib or /usr/lib, link or target.
    owner=
    for candidate in "$path" "$(readlink -f "$path")"; do
        for candidate in "$candidate" "${candidate#/usr}" "/usr${candidate#/usr}"; do
            owner=$(dpkg -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1) && [ -n "$owner" ] && break 2
        done
    done
    [ -n "$owner" ] || { echo "FAIL: no installed package holds $lib ($path)"; fail=1; continue; }
    constraint=$(field Depends | tr ',' '\n' | sed 's/^ *//' | awk -v pkg="$owner" '$1 == pkg')
    if [ -z "$constraint" ]; then
        echo "FAIL: Depends lacks $owner, which holds $lib"
        fail=1
    elif [[ $owner == libqt6* ]]; then
        installed=$(dpkg-query -W -f='${Version}' "$owner")
        minimum=$(sed -n 's/.*(>= *\([^)]*\)).*/\1/p' <<<"$constraint")
        { [ -n "$minimum" ] && dpkg --compare-versions "$installed" ge "$minimum"; } ||
            { echo "FAIL: Depends has '$constraint', which the installed $owner $installed does not meet"; fail=1; }
    fi
    echo "depends: $lib from $owner: ${constraint:-missing}"
done
# The preview is Qt's own HTML view: no browser engine comes with the package.
if grep -E '^libqt6(webengine|quick|qml)' <<<"$depends"; then echo "FAIL: Depends names a browser engine library"; fail=1; fi
listing=$(dpkg-deb -c "$deb")
contents=$(awk '{print $6}' <<<"$listing" | sed 's:^\./usr/::')
for f in "${korvane_expected_files[@]}"; do
    grep -qx "$f" <<<"$contents" || { echo "FAIL: the package lacks /usr/$f"; fail=1; }
done
for program in korvane korvane-vnc; do
    grep -q "^-rwxr-xr-x .* \./usr/bin/$program\$" <<<"$listing" ||
        { echo "FAIL: /usr/bin/$program is not an executable file in the package"; fail=1; }
done
# One launcher: scripts/run's, as it is.
cmp -s "$unpacked/usr/bin/korvane-vnc" "$(dirname "$0")/../korvane-vnc" ||
    { echo "FAIL: the package's korvane-vnc is not packaging/korvane-vnc"; fail=1; }
[ $fail -eq 0 ] && echo "OK: $deb"
exit $fail
