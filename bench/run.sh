#!/usr/bin/env bash
# Runs the benchmark (not part of the test suite): builds everything, installs NSIS when it is
# missing, prepares a Wine prefix of its own and a private X display, then runs bench/benchmark.py,
# which prints the table and writes bench/results.json. Arguments go to benchmark.py (--help).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/bootstrap.sh
if ! command -v makensis >/dev/null; then
  echo "bench: installing nsis"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends nsis
fi
scripts/build.sh

# A prefix apart from the tests' one, so that neither sees the other's installs.
source scripts/wine-env.sh
export WINEPREFIX=$ONESETUP_BUILD_DIR/wineprefix-bench-$ONESETUP_WINDOWS_ARCH
scripts/wine-prefix.sh

n=90
while [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
cleanup() { "$WINESERVER" -k 2>/dev/null || true; kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
export DISPLAY=:$n
for _ in $(seq 50); do xdpyinfo -display "$DISPLAY" >/dev/null 2>&1 && break; sleep 0.1; done
# One warm Wine server, so that no measured process pays for starting it.
"$WINESERVER" -p

PYTHONDONTWRITEBYTECODE=1 python3 bench/benchmark.py "$@"
