#!/usr/bin/env bash
# The program links no browser engine, Qt Quick or QML library, so the loader has none of them to
# map and relocate before the window; they come with the engine module, which does link them.
# Usage: no_engine_linked.sh KORVANE MODULE
set -euo pipefail
korvane=$1 module=$2
engine='^lib(Qt6WebEngine|Qt6Quick|Qt6Qml)'
needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }

linked=$(needed "$korvane" | grep -E "$engine" || true)
[ -z "$linked" ] || { echo "FAIL: $korvane links $(echo $linked)"; exit 1; }
needed "$module" | grep -q '^libQt6WebEngineWidgets' || { echo "FAIL: $module does not link Qt WebEngine"; exit 1; }
echo "OK: $(needed "$korvane" | tr '\n' ' ')"
