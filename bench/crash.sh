#!/usr/bin/env bash
# Runs bench/crash.py (not part of the test suite): the setup program killed at random points of
# an install, the next run or the uninstaller checked. Builds everything and prepares the
# benchmark's Wine prefix and a private X display as bench/run.sh does. Arguments go to
# crash.py (--help).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/bootstrap.sh
scripts/build.sh
source bench/session.sh

PYTHONDONTWRITEBYTECODE=1 python3 bench/crash.py "$@"
