#!/usr/bin/env bash
# Installs what is missing, builds both flavours and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/bootstrap.sh
scripts/build.sh
scripts/wine-prefix.sh
source scripts/wine-env.sh

# A private X display for the tests that open windows, and one warm Wine server.
n=90
while [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
display=:$n
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
cleanup() { "$WINESERVER" -k 2>/dev/null || true; kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
"$WINESERVER" -p

ctest --test-dir "$ONESETUP_BUILD_DIR" --output-on-failure "$@"
