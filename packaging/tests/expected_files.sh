# The files the install and the package put under the prefix, relative to it, for the build in $build.
# shellcheck shell=bash
korvane_expected_files=(
    bin/korvane
    bin/korvane-vnc
    share/applications/org.korvane.Korvane.desktop
    share/metainfo/org.korvane.Korvane.metainfo.xml
    share/icons/hicolor/16x16/apps/org.korvane.Korvane.png
    share/icons/hicolor/32x32/apps/org.korvane.Korvane.png
    share/icons/hicolor/48x48/apps/org.korvane.Korvane.png
    share/icons/hicolor/64x64/apps/org.korvane.Korvane.png
    share/icons/hicolor/128x128/apps/org.korvane.Korvane.png
    share/icons/hicolor/256x256/apps/org.korvane.Korvane.png
    share/icons/hicolor/scalable/apps/org.korvane.Korvane.svg
    share/man/man1/korvane.1.gz
    share/man/man1/korvane-vnc.1.gz
    share/doc/korvane/copyright
    share/doc/korvane/changelog.gz
)
# Lintian's override for the metainfo without a homepage, where the build names none, from Debian 13 on.
release=$(. /etc/os-release && echo "${VERSION_ID:-}")
if ! grep -q '^KORVANE_HOMEPAGE:[A-Z]*=.' "$build/CMakeCache.txt" && { [ -z "$release" ] || [ "${release%%.*}" -ge 13 ]; }; then
    korvane_expected_files+=(share/lintian/overrides/korvane)
fi
