# Shared by scripts/run and scripts/test: Debian packages, configure and build.
# shellcheck shell=bash

KORVANE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Packages that building and running the window need on Debian 12 and 13: qt6-qpa-plugins and qt6-wayland
# hold Qt's X11 and Wayland platform plugins.
KORVANE_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgumbo-dev libcurl4-openssl-dev
                        qt6-qpa-plugins qt6-wayland libgl-dev fonts-liberation)

# Packages that building the whole program for Windows and its installer need (with the static Qt for
# Windows, which scripts/build-qt-windows makes): MinGW-w64, the host's Qt tools, wixl for the installer,
# advzip for the zip, Python for the notices and the bill of materials, binutils to read the program,
# pkg-config to find the libraries built from Debian's sources, git for the commit's date, faketime and
# msitools to give the installer that date and a package code of its own.
KORVANE_WINDOWS_PACKAGES=(cmake ninja-build g++-mingw-w64-x86-64-posix qt6-base-dev qt6-base-dev-tools libgtest-dev
                          pkg-config python3 wixl advancecomp binutils git faketime msitools)

# Installs what of "$@" is missing: with apt-get as root, otherwise names the one command to run.
korvane_ensure_packages()
{
    local missing=() pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null | grep -qx installed || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        local started=$SECONDS
        if [ ${#missing[@]} -gt 1 ]; then
            echo "Installing ${#missing[@]} Debian packages and what they need: ${missing[*]}"
        else
            echo "Installing the Debian package ${missing[0]} and what it needs"
        fi
        export DEBIAN_FRONTEND=noninteractive
        echo "  apt: updating the package lists..."
        korvane_apt_get update -q || { echo "apt-get update failed" >&2; return 1; }
        echo "  apt: resolving what the packages need..."
        korvane_apt_get install -y -q --no-install-recommends "${missing[@]}" ||
            { echo "apt-get install failed for: ${missing[*]}" >&2; return 1; }
        echo "  apt: done in $((SECONDS - started)) s"
    else
        echo "Some Debian packages are missing. Install them, then run this command again:" >&2
        echo "  sudo apt-get install ${missing[*]}" >&2
        return 1
    fi
}

# How long a package install waits for another package manager (an unattended upgrade, say) to finish.
KORVANE_PACKAGE_LOCK_TIMEOUT=${KORVANE_PACKAGE_LOCK_TIMEOUT:-600}

# Prints "PID (NAME)" of a process holding one of apt's or dpkg's locks, or nothing.
korvane_package_lock_holder()
{
    local file inode pid
    for file in /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock; do
        inode=$(stat -c %i "$file" 2>/dev/null) || continue
        # /proc/locks: "N: POSIX ADVISORY WRITE PID MAJOR:MINOR:INODE START END"; waiters have "->" after N:.
        pid=$(awk -v inode="$inode" '$2 != "->" { n = split($6, id, ":"); if (id[n] == inode) { print $5; exit } }' \
              /proc/locks 2>/dev/null)
        [ -n "$pid" ] || continue
        echo "$pid ($(cat "/proc/$pid/comm" 2>/dev/null || echo '?'))"
        return 0
    done
}

# Shows apt-get's progress from what it prints with APT::Status-Fd=1 on stdin: its summary (how many
# packages, the download size), then a line as downloading or installing begins and one every 10 s
# with its share done, and after 15 s without a word from apt what it waits for (a lock another
# package manager holds, as apt's errors "$2" say) or that it is still at work. Keeps apt's other lines
# in the file "$1", for a failure.
korvane_apt_progress()
{
    local line partial= phase last= told=$SECONDS percent summary= status waiting _
    : >"$1"
    while :; do
        status=0
        IFS= read -r -t 15 line || status=$?
        if [ "$status" -gt 128 ]; then
            # Nothing for 15 s: a partial line waits for its end.
            partial+=$line
            waiting=$(grep -h '^Waiting for ' "$2" "$1" 2>/dev/null | tail -n 1)
            echo "  apt: ${waiting:-still ${last:-working}...}"
            told=$SECONDS
            continue
        fi
        [ "$status" -eq 0 ] || [ -n "$partial$line" ] || break
        line=$partial$line partial=
        case $line in
        dlstatus:*) phase=downloading ;;
        pmstatus:*) phase="unpacking and setting up" ;;
        *" newly installed, "* | "Need to get "* | "After this operation"*)
            echo "  apt: $line"
            summary=1
            continue
            ;;
        *)
            printf '%s\n' "$line" >>"$1"
            [ "$status" -eq 0 ] || break
            continue
            ;;
        esac
        # "dlstatus:ITEM:PERCENT:TEXT", "pmstatus:PACKAGE:PERCENT:TEXT"
        IFS=: read -r _ _ percent _ <<<"$line"
        # apt's summary comes late through the pipe: the first lines of a phase wait for it, 10 s at most.
        if { [ "$phase" != "$last" ] && [ -n "$summary" ]; } || [ $((SECONDS - told)) -ge 10 ]; then
            echo "  apt: $phase, ${percent%%.*}%"
            last=$phase told=$SECONDS
        fi
    done
}

# apt-get "$@" with its progress shown (korvane_apt_progress) and its other output kept back unless it
# fails, waiting up to KORVANE_PACKAGE_LOCK_TIMEOUT seconds for another package manager's locks: apt's
# own timeout for the dpkg lock; the package lists' lock, which update takes and apt's timeout does not
# cover, by trying again.
korvane_apt_get()
{
    local - deadline=$((SECONDS + KORVANE_PACKAGE_LOCK_TIMEOUT)) holder told= log left output errors
    local locked='^E: (Could not get lock|Unable to acquire the dpkg frontend lock|Unable to lock)'
    set -o pipefail
    output=$(mktemp) && errors=$(mktemp) || return 1
    while :; do
        holder=$(korvane_package_lock_holder)
        if [ -n "$holder" ] && [ -z "$told" ]; then
            echo "Waiting up to $KORVANE_PACKAGE_LOCK_TIMEOUT s for another package manager to finish (process $holder holds its lock)..."
            told=1
        fi
        left=$((deadline - SECONDS))
        [ "$left" -gt 0 ] || left=0
        if apt-get -o DPkg::Lock::Timeout="$left" -o APT::Status-Fd=1 "$@" 2>"$errors" | korvane_apt_progress "$output" "$errors"; then
            rm -f "$output" "$errors"
            return 0
        fi
        log=$(cat "$errors")
        if grep -qE "$locked" <<<"$log" && [ "$SECONDS" -lt "$deadline" ]; then
            sleep 2
            continue
        fi
        # What apt said of the packages (unmet dependencies, say), then its errors.
        tail -n 20 "$output" >&2
        printf '%s\n' "$log" >&2
        rm -f "$output" "$errors"
        ! grep -qE "$locked" <<<"$log" ||
            echo "Another package manager kept its lock for over $KORVANE_PACKAGE_LOCK_TIMEOUT s; let it finish (or set KORVANE_PACKAGE_LOCK_TIMEOUT), then run this command again." >&2
        return 1
    done
}

# Serves a virtual screen where there is no display: TigerVNC's Xvnc, which can listen on 127.0.0.1 only
# (Qt's own VNC platform plugin of Debian 12 listens on every interface and has no address option).
KORVANE_HEADLESS_PACKAGES=(tigervnc-standalone-server tigervnc-tools xauth)
# The launcher, korvane_launch, on the desktop or on that screen: one copy, the package's korvane-vnc.
# shellcheck source=../packaging/korvane-vnc
source "$KORVANE_ROOT/packaging/korvane-vnc"

# Prints "URI SUITE" for each enabled Debian archive entry of this machine's apt sources that has main:
# one-line entries in sources.list and *.list, deb822 paragraphs in *.sources.
korvane_apt_sources()
{
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        awk '$1 == "deb" { i = 2; if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
             uri = $i; suite = $(i + 1); for (j = i + 2; j <= NF; j++) if ($j == "main") print uri, suite }' "$file"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk 'function flush() { if (types ~ /(^| )deb( |$)/ && comps ~ /(^| )main( |$)/ && enabled != "no")
                                    { n = split(uris, u, " "); m = split(suites, s, " ");
                                      for (i = 1; i <= n; i++) for (j = 1; j <= m; j++) print u[i], s[j] }
                                types = uris = suites = comps = ""; enabled = "yes" }
             BEGIN { enabled = "yes" }
             /^#/ { next }
             /^[ \t]*$/ { flush(); next }
             { field = tolower($1); sub(/:$/, "", field); $1 = ""; sub(/^ +/, "")
               if (field == "types") types = $0; else if (field == "uris") uris = $0
               else if (field == "suites") suites = $0; else if (field == "components") comps = $0
               else if (field == "enabled") enabled = tolower($0) }
             END { flush() }' "$file"
    done
}

# The URI that this machine takes suite "$1" from (its codename with an optional -updates or -security).
korvane_mirror_for()
{
    korvane_apt_sources | awk -v suite="$1" '$2 == suite { print $1; exit }'
}

# This machine's Debian codename (bookworm, trixie, ...); empty where os-release names none.
korvane_codename()
{
    (. /etc/os-release && echo "${VERSION_CODENAME:-}")
}

# Where long first-time steps keep what they make, outside the checkout and shared by checkouts.
korvane_cache_dir()
{
    echo "${KORVANE_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/korvane}"
}

# The Debian archive this machine installs its own packages from.
korvane_debian_mirror()
{
    local codename
    codename=$(korvane_codename)
    [ -n "$codename" ] && korvane_mirror_for "$codename" | grep .
}

# The Windows build takes Qt 6.8's host tools, MinGW-w64 and Wine from Debian 13's packages: on an older
# Debian, re-runs the calling script with "$@" in a Debian 13 root (scripts/debian13), this checkout and
# the cache bound in at their own paths, with the options of scripts/debian13 in korvane_debian13_options.
# Returns on Debian 13 and later.
korvane_debian13_options=()
korvane_on_debian13()
{
    case $(korvane_codename) in
    buster | bullseye | bookworm)
        exec "$KORVANE_ROOT/scripts/debian13" "${korvane_debian13_options[@]}" "$KORVANE_ROOT/scripts/$(basename "$0")" "$@" ;;
    esac
}

# Links build/"$1" to the cached folder "$2", where a preset looks, and prints that folder.
korvane_link_build()
{
    mkdir -p "$KORVANE_ROOT/build"
    ln -sfn "$2" "$KORVANE_ROOT/build/$1"
    echo "$2"
}

# Makes ready what the windows-app preset builds against, each kept in the cache outside the checkout
# and linked into build/: the static libraries from Debian's sources (a minute the first time) and the
# static Qt for Windows built on them (about 20 minutes on two cores the first time).
korvane_windows_libraries()
{
    "$KORVANE_ROOT/scripts/build-windows-libs" >/dev/null && "$KORVANE_ROOT/scripts/build-qt-windows" >/dev/null
}

# With KORVANE_CCACHE_DIR set (CI sets it to a folder of its cache), new build folders compile through
# ccache kept there, shared by every build of the run and by the next run, whatever the checkout's path.
korvane_compiler_cache()
{
    [ -n "${KORVANE_CCACHE_DIR-}" ] || return 0
    korvane_ensure_packages ccache || return 1
    export CCACHE_DIR=$KORVANE_CCACHE_DIR CCACHE_BASEDIR=$KORVANE_ROOT CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-6G}
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
}

# Configures and builds every target of the given preset.
korvane_build()
{
    local preset=$1
    korvane_compiler_cache || return 1
    cmake --preset "$preset" -S "$KORVANE_ROOT" >/dev/null || return 1
    (cd "$KORVANE_ROOT" && cmake --build --preset "$preset") || return 1
}

# Builds only the targets named after the preset, with the build's progress shown. Configures first when
# the build folder is new or the presets have changed since (the build re-runs CMake itself when a
# CMakeLists.txt changes). Says what it does before each long step, and nothing when all is up to date.
korvane_build_targets()
{
    local preset=$1
    shift
    local dir=$KORVANE_ROOT/build/$preset
    korvane_compiler_cache || return 1
    if [ ! -f "$dir/build.ninja" ] || [ "$KORVANE_ROOT/CMakePresets.json" -nt "$dir/build.ninja" ]; then
        echo "Configuring the build (CMake preset $preset, in build/$preset)..."
        cmake --preset "$preset" -S "$KORVANE_ROOT" >/dev/null || return 1
    fi
    # A dry run, in a fraction of a second, tells whether there is anything to build.
    local plan
    plan=$(cd "$KORVANE_ROOT" && cmake --build --preset "$preset" --target "$@" -- -n 2>&1) || true
    [ "$plan" = "ninja: no work to do." ] && return 0
    echo "Building $* (in build/$preset)..."
    (cd "$KORVANE_ROOT" && cmake --build --preset "$preset" --target "$@") || return 1
}
