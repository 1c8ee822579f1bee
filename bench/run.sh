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
source bench/session.sh

PYTHONDONTWRITEBYTECODE=1 python3 bench/benchmark.py "$@"
