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
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        korvane_apt_get update -q || { echo "apt-get update failed" >&2; return 1; }
        korvane_apt_get install -y -q --no-install-recommends "${missing[@]}" ||
            { echo "apt-get install failed for: ${missing[*]}" >&2; return 1; }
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

# apt-get "$@" with its output kept back unless it fails, waiting up to KORVANE_PACKAGE_LOCK_TIMEOUT
# seconds for another package manager's locks: apt's own timeout for the dpkg lock; the package lists'
# lock, which update takes and apt's timeout does not cover, by trying again.
korvane_apt_get()
{
    local deadline=$((SECONDS + KORVANE_PACKAGE_LOCK_TIMEOUT)) holder told= log left
    local locked='^E: (Could not get lock|Unable to acquire the dpkg frontend lock|Unable to lock)'
    while :; do
        holder=$(korvane_package_lock_holder)
        if [ -n "$holder" ] && [ -z "$told" ]; then
            echo "Waiting up to $KORVANE_PACKAGE_LOCK_TIMEOUT s for another package manager to finish (process $holder holds its lock)..."
            told=1
        fi
        left=$((deadline - SECONDS))
        [ "$left" -gt 0 ] || left=0
        log=$(apt-get -o DPkg::Lock::Timeout="$left" "$@" 2>&1 >/dev/null) && return 0
        if grep -qE "$locked" <<<"$log" && [ "$SECONDS" -lt "$deadline" ]; then
            sleep 2
            continue
        fi
        printf '%s\n' "$log" >&2
        ! grep -qE "$locked" <<<"$log" ||
            echo "Another package manager kept its lock for over $KORVANE_PACKAGE_LOCK_TIMEOUT s; let it finish (or set KORVANE_PACKAGE_LOCK_TIMEOUT), then run this command again." >&2
        return 1
    done
}

# Serves a virtual screen where there is no display: TigerVNC's Xvnc, which can listen on 127.0.0.1 only
# (Qt's own VNC platform plugin of Debian 12 listens on every interface and has no address option).
KORVANE_HEADLESS_PACKAGES=(tigervnc-standalone-server tigervnc-tools xauth)

# True when a desktop session is there to show the window.
korvane_has_display()
{
    [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]
}

# Starts the program "$1" with the arguments after it: on the desktop when there is one, otherwise on a
# virtual screen served by VNC on 127.0.0.1:${KORVANE_VNC_PORT:-5900}, reached through an SSH tunnel.
# Does not return: ends with the program's exit code.
korvane_launch()
{
    local program=$1
    shift
    if korvane_has_display; then
        [ ${#korvane_close_command[@]} -gt 0 ] || exec "$program" "$@"
        # Ctrl+C, SIGTERM or SIGHUP reach the program through the close command.
        "$program" "$@" &
        korvane_app=$!
        korvane_wait_app
    fi
    korvane_launch_headless "$program" "$@"
}

# The headless run's state, global as the traps use it: its private folder and the descriptor that locks
# it, the X server, the program.
korvane_work= korvane_lock= korvane_xvnc= korvane_app= korvane_closing=
# The command that asks the program to close as its close box does; empty: SIGTERM does.
korvane_close_command=()
# The command that stops what the program left running on the X server (Wine's own processes), run
# once the program has gone and before the X server stops.
korvane_stop_command=()

korvane_launch_headless()
{
    local program=$1
    shift
    local port=${KORVANE_VNC_PORT:-5900}
    command -v Xvnc >/dev/null ||
        { echo "There is no display, and Xvnc to serve one is missing: apt-get install tigervnc-standalone-server" >&2; exit 1; }
    trap korvane_headless_stop EXIT
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM
    korvane_headless_sweep
    # Private (0700): it holds the run's two secrets. Locked while this shell lives, before anything is
    # written into it, so a later run can tell it from one whose launcher was killed.
    korvane_work=$(mktemp -d -t korvane-vnc.XXXXXXXX) || exit 1
    exec {korvane_lock}<"$korvane_work" && flock -n "$korvane_lock" ||
        { echo "Could not lock the run's folder $korvane_work (flock from util-linux)" >&2; exit 1; }
    # Killed, this shell runs no trap; its lock goes with it, and this removes the folder then.
    setsid flock "$korvane_work" rm -rf -- "$korvane_work" {korvane_lock}<&- </dev/null >/dev/null 2>&1 &

    # Every local user can reach 127.0.0.1, so the screen asks for a password made for this run alone.
    local password
    password=$(od -An -N4 -tx1 /dev/urandom | tr -d ' \n')
    (umask 077 && printf '%s\n' "$password" | vncpasswd -f >"$korvane_work/passwd") ||
        { echo "Could not make the VNC password file (vncpasswd from tigervnc-tools)" >&2; exit 1; }

    # Every local user can also connect to the X server's sockets, so it admits only clients that show a
    # cookie made for this run: the program, through XAUTHORITY. The display number is not known before
    # the server starts; the server takes the cookie of every entry in the file, and clients take an entry
    # without address or number (family "wild") for every display. The cookie goes through a pipe, never
    # on a command line, which every user can read in /proc. An empty file would leave the server open.
    local xauthority=$korvane_work/xauthority protocol cookie
    protocol=$(printf MIT-MAGIC-COOKIE-1 | od -An -tx1 | tr -d ' \n')
    cookie=$(mcookie)
    # xauth's numeric form: family, then length and hex of address, display number, protocol and cookie.
    (umask 077 && : >"$xauthority" && printf 'ffff 0000  0000  0012 %s 0010 %s\n' "$protocol" "$cookie" |
        xauth -q -f "$xauthority" nmerge -) && [ -s "$xauthority" ] ||
        { echo "Could not make the X authority file (xauth and mcookie)" >&2; exit 1; }

    # Made here: the background job below opens it only once it runs, maybe after the first look.
    : >"$korvane_work/display"
    # Xvnc picks a free display number and writes it to fd 4 once it accepts clients. It keeps its
    # abstract socket: without it, another user who bound that name first would receive the program's
    # connection and cookie; with it, Xvnc passes over a display whose name is taken. A session of its
    # own keeps Ctrl+C in the terminal from stopping it before the program has closed; the kernel sends
    # it SIGTERM when this shell, its parent (setsid does not fork here: a background job of a script
    # leads no process group), dies in any way. -interface alone: -localhost would add [::1].
    setsid setpriv --pdeathsig TERM Xvnc -displayfd 4 -noreset -auth "$xauthority" -nolisten tcp \
         -interface 127.0.0.1 -rfbport "$port" -SecurityTypes VncAuth \
         -PasswordFile "$korvane_work/passwd" -AlwaysShared -geometry 1024x768 -depth 24 \
         4>"$korvane_work/display" >"$korvane_work/xvnc.log" 2>&1 {korvane_lock}<&- &
    korvane_xvnc=$!
    echo "$korvane_xvnc" >"$korvane_work/xvnc.pid"
    local display= _
    for _ in $(seq 300); do
        kill -0 "$korvane_xvnc" 2>/dev/null || break
        display=$(cat "$korvane_work/display")
        [ -n "$display" ] && break
        sleep 0.2
    done
    if [ -z "$display" ] || ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
        echo "The VNC server could not start on 127.0.0.1:$port (is the port taken? set KORVANE_VNC_PORT to another one). Its log:" >&2
        tail -n 5 "$korvane_work/xvnc.log" >&2
        exit 1
    fi

    local host
    host=$(hostname -f 2>/dev/null || hostname)
    cat >&2 <<MSG
There is no display here, so Korvane runs on the virtual screen :$display, served by VNC on 127.0.0.1:$port
(this machine only). To see it from your computer, open a tunnel:
  ssh -L $port:127.0.0.1:$port $(id -un)@$host
then point a VNC viewer at localhost:$port and give it this run's password: $password
Press Ctrl+C here to close Korvane and stop the VNC server.
MSG
    XAUTHORITY=$xauthority DISPLAY=":$display" "$program" "$@" {korvane_lock}<&- &
    korvane_app=$!
    korvane_wait_app
}

# Waits for the started program, asking it to close on a signal, and exits with its exit code.
korvane_wait_app()
{
    trap korvane_headless_close HUP INT TERM
    # A signal to this shell ends a wait early; the loop waits on until the program has gone.
    local status
    while :; do
        status=0
        wait "$korvane_app" || status=$?
        kill -0 "$korvane_app" 2>/dev/null || break
    done
    korvane_app=
    exit "$status"
}

# Removes what the headless runs of this user left when their launcher was killed: each folder that no
# launcher holds any more and, should the parent-death signal have missed it, its X server.
korvane_headless_sweep()
{
    local dir pid _
    for dir in "${TMPDIR:-/tmp}"/korvane-vnc.*; do
        # Ours, and written into: an empty one may be another run's in the instant before its lock.
        [ -d "$dir" ] && [ ! -L "$dir" ] && [ -O "$dir" ] && [ -n "$(ls -A "$dir" 2>/dev/null)" ] || continue
        flock -n "$dir" true 2>/dev/null || continue
        pid=$(cat "$dir/xvnc.pid" 2>/dev/null) || pid=
        # Only the server started with this folder's password file, not whatever has that number now.
        if [ -n "$pid" ] && tr '\0' '\n' 2>/dev/null <"/proc/$pid/cmdline" | grep -qxF "$dir/passwd"; then
            kill -TERM "$pid" 2>/dev/null || true
            for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
            kill -KILL "$pid" 2>/dev/null || true
        fi
        rm -rf -- "$dir"
    done
    return 0
}

# Asks the program to close on Ctrl+C, SIGTERM or SIGHUP: it closes its window as the close box does,
# which removes the result file. A second signal kills it.
korvane_headless_close()
{
    if [ -z "$korvane_closing" ]; then
        korvane_closing=1
        if [ ${#korvane_close_command[@]} -gt 0 ]; then
            "${korvane_close_command[@]}" >/dev/null 2>&1 || kill -TERM "$korvane_app" 2>/dev/null || true
        else
            kill -TERM "$korvane_app" 2>/dev/null || true
        fi
    else
        kill -KILL "$korvane_app" 2>/dev/null || true
    fi
}

# Stops what is still running, the program first and the X server once the program has gone (it would
# lose its window without closing it), and removes the run's files. Runs at exit, however the shell ends.
korvane_headless_stop()
{
    trap - EXIT
    if [ -n "$korvane_app" ]; then
        trap korvane_headless_close HUP INT TERM
        korvane_headless_close
        while kill -0 "$korvane_app" 2>/dev/null; do wait "$korvane_app" 2>/dev/null || true; done
    fi
    # What is left is quick, and stopping halfway would leave the VNC server or the secrets behind.
    trap '' HUP INT TERM
    [ ${#korvane_stop_command[@]} -eq 0 ] || "${korvane_stop_command[@]}" >/dev/null 2>&1 || true
    if [ -n "$korvane_xvnc" ]; then
        kill -TERM "$korvane_xvnc" 2>/dev/null || true
        wait "$korvane_xvnc" 2>/dev/null || true
    fi
    [ -z "$korvane_work" ] || rm -rf "$korvane_work"
}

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

# The Debian archive this machine installs its own packages from.
korvane_debian_mirror()
{
    local codename
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    [ -n "$codename" ] && korvane_mirror_for "$codename" | grep .
}

# The Windows build takes Qt 6.8's host tools, MinGW-w64 and Wine from Debian 13's packages: on an older
# Debian, re-runs the calling script with "$@" in a Debian 13 root (scripts/debian13), this checkout and
# the cache bound in at their own paths. Returns on Debian 13 and later.
korvane_on_debian13()
{
    local codename
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    case $codename in
    buster | bullseye | bookworm) exec "$KORVANE_ROOT/scripts/debian13" "$KORVANE_ROOT/scripts/$(basename "$0")" "$@" ;;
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
