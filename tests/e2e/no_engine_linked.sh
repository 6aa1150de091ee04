#!/usr/bin/env bash
# The program needs no browser engine, Qt Quick or QML library, directly or through another library:
# its preview is Qt's own HTML view. Its images come through libcurl, and nothing links Qt Network.
# Usage: no_engine_linked.sh KORVANE
set -euo pipefail
korvane=$1
engine='lib(Qt6WebEngine|Qt6Quick|Qt6Qml)'

loaded=$(ldd "$korvane" | awk '{print $1}')
linked=$(grep -E "$engine" <<<"$loaded" || true)
[ -z "$linked" ] || { echo "FAIL: $korvane needs $(echo $linked)"; exit 1; }
! grep -q '^libQt6Network' <<<"$loaded" || { echo "FAIL: $korvane links Qt Network"; exit 1; }
grep -q '^libcurl' <<<"$loaded" || { echo "FAIL: $korvane does not link libcurl"; exit 1; }
echo "OK: $(echo $loaded)"
