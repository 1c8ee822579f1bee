#!/usr/bin/env bash
# Inflate speed of the setup program that runs here (not part of the test suite): builds, prepares
# the benchmark's Wine prefix and starts its server, then runs bench/inflate_speed.py (--help).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/bootstrap.sh
scripts/build.sh
source bench/session.sh
PYTHONDONTWRITEBYTECODE=1 python3 bench/inflate_speed.py "$@"
