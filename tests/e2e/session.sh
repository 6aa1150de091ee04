# Sourced by the end-to-end tests: a private work folder and runtime folder, the program's result
# file and its end. On exit, whatever the test's outcome, the program (app_pid) is stopped, then each
# command of run_at_exit is run and each process of stop_at_exit stopped, in the order added, and the
# folder is removed. The commands run while the processes (the X server among them) still live.
# A test adds to these lists and sets no EXIT trap of its own.
# shellcheck shell=bash
work=$(mktemp -d)
app_pid=
run_at_exit=()
stop_at_exit=()
end_session() {
    # Every step runs: a failing one must neither skip the rest nor change the test's exit code.
    local command pid
    [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
    for command in "${run_at_exit[@]}"; do eval "$command" || true; done
    for pid in "${stop_at_exit[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work" || true
}
trap end_session EXIT
fail() { echo "FAIL: $*" >&2; [ -s "$work/korvane.log" ] && tail -n 20 "$work/korvane.log" >&2; exit 1; }

export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# The result file of the one running instance: result.html in its own folder under korvane/, or "".
result_file() {
    local file
    for file in "$XDG_RUNTIME_DIR"/korvane/*/result.html; do
        [ -f "$file" ] && { echo "$file"; return; }
    done
    return 0
}

# True when no instance folder is left under korvane/.
no_instance_folder_left() {
    [ -z "$(ls -A "$XDG_RUNTIME_DIR/korvane" 2>/dev/null)" ]
}

# Waits for the program to end and sets exit_status (not in a subshell: wait needs the parent).
wait_for_exit() {
    exit_status=0
    for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    wait "$app_pid" || exit_status=$?
    app_pid=
}
