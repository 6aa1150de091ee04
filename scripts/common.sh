# Shared by scripts/run and scripts/test: Debian packages, configure and build.
# shellcheck shell=bash

KORVANE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Packages that building and running the window need on Debian 12.
KORVANE_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-webengine-dev
                        qt6-qpa-plugins libgl-dev fonts-liberation)

# Installs what of "$@" is missing: with apt-get as root, otherwise names the one command to run.
korvane_ensure_packages()
{
    local missing=() pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null | grep -qx installed || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -q >/dev/null || { echo "apt-get update failed" >&2; return 1; }
        apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null ||
            { echo "apt-get install failed for: ${missing[*]}" >&2; return 1; }
    else
        echo "Some Debian packages are missing. Install them, then run this command again:" >&2
        echo "  sudo apt-get install ${missing[*]}" >&2
        return 1
    fi
}

# Configures and builds with the given preset.
korvane_build()
{
    local preset=$1
    cmake --preset "$preset" -S "$KORVANE_ROOT" >/dev/null || return 1
    cmake --build --preset "$preset" || return 1
}
