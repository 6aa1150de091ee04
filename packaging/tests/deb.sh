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
# Found by dpkg-shlibdeps from the linked libraries, and named because they are loaded at run time.
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
for pkg in libqt6widgets6 libqt6network6 libqt6core6 libc6 libstdc++6 qt6-qpa-plugins fonts-liberation; do
    grep -qx "$pkg" <<<"$depends" || { echo "FAIL: Depends lacks $pkg"; fail=1; }
done
# The preview is Qt's own HTML view: no browser engine comes with the package.
if grep -E '^libqt6(webengine|quick|qml)' <<<"$depends"; then echo "FAIL: Depends names a browser engine library"; fail=1; fi
listing=$(dpkg-deb -c "$deb")
contents=$(awk '{print $6}' <<<"$listing" | sed 's:^\./usr/::')
for f in "${korvane_expected_files[@]}"; do
    grep -qx "$f" <<<"$contents" || { echo "FAIL: the package lacks /usr/$f"; fail=1; }
done
grep -q '^-rwxr-xr-x .* \./usr/bin/korvane$' <<<"$listing" ||
    { echo "FAIL: /usr/bin/korvane is not an executable file in the package"; fail=1; }
[ $fail -eq 0 ] && echo "OK: $deb"
exit $fail
