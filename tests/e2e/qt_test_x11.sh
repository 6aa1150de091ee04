#!/usr/bin/env bash
# Runs a Qt Test program in a private X server, for what only a real window system has (the
# selection a middle click pastes).
# Usage: qt_test_x11.sh PROGRAM [ARGUMENTS...]
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/xserver.sh"

QT_QPA_PLATFORM=xcb "$@" || fail "$(basename "$1") failed on X11"
