#!/usr/bin/env bash
# The terminal stays quiet on a normal start: no notes about Qt's stand-in for an unset
# XDG_RUNTIME_DIR. They still come when Qt's logging rules ask for them, from any of
# QT_LOGGING_RULES, QT_LOGGING_CONF or a qtlogging.ini; a runtime folder that is not private is
# reported once, also when Qt's own stand-in is not either.
# Usage: quiet_start.sh KORVANE
set -euo pipefail
korvane=$1
source "$(dirname "${BASH_SOURCE[0]}")/xserver.sh"

mkdir -p "$work/config/QtProject" "$work/shared"
printf '[Rules]\nkorvane.runtime.info=true\n' >"$work/config/QtProject/qtlogging.ini"
printf '[Rules]\nkorvane.runtime.info=true\n' >"$work/rules.ini"
chmod 755 "$work/shared"
# Where Qt would stand in for an unset XDG_RUNTIME_DIR, a folder it cannot trust: another user's, or
# (not being root, we cannot give one away) a link.
mkdir -p "$work/tmp" "$work/elsewhere"
planted="$work/tmp/runtime-$(id -un)"
if [ "$(id -u)" -eq 0 ]; then mkdir -m 700 "$planted" && chown nobody "$planted"; else ln -s "$work/elsewhere" "$planted"; fi

# Starts the program with the given environment changes, waits for its window, ends it and leaves
# its output in $work/korvane.log.
start_and_end() {
    env "$@" "$korvane" >"$work/korvane.log" 2>&1 &
    app_pid=$!
    [ -n "$(wait_for_window '^Korvane by Quennick 1\.0$')" ] || fail "$*: the window did not appear"
    kill -TERM "$app_pid"
    wait_for_exit
    [ "$exit_status" -eq 0 ] || fail "$*: exit code $exit_status"
}

# Each case: the environment changes, then grep patterns the output must (+) or must not (-) match.
note='XDG_RUNTIME_DIR not set'
cases=(
    "-u XDG_RUNTIME_DIR|-QStandardPaths|-korvane\.runtime|-$note"
    "-u XDG_RUNTIME_DIR QT_LOGGING_RULES=korvane.runtime.info=true|+$note"
    "-u XDG_RUNTIME_DIR QT_LOGGING_CONF=$work/rules.ini|+$note"
    "-u XDG_RUNTIME_DIR XDG_CONFIG_HOME=$work/config|+$note"
    "XDG_RUNTIME_DIR=$work/shared|+wrong permissions on runtime directory $work/shared|+as its private runtime folder instead"
    "-u XDG_RUNTIME_DIR TMPDIR=$work/tmp XDG_CACHE_HOME=$work/cache|+XDG_RUNTIME_DIR not set|+runtime directory '$planted' is not|+uses $work/cache/korvane-runtime as its private runtime folder instead"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r -a fields <<<"$entry"
    read -r -a environment <<<"${fields[0]}"
    start_and_end "${environment[@]}"
    for check in "${fields[@]:1}"; do
        pattern=${check:1}
        count=$(grep -c -- "$pattern" "$work/korvane.log" || true)
        case $check in
            +*) [ "$count" -eq 1 ] || fail "${fields[0]}: '$pattern' printed $count times, not once" ;;
            -*) [ "$count" -eq 0 ] || fail "${fields[0]}: '$pattern' printed" ;;
        esac
    done
    echo "ok: ${fields[0]}"
done
