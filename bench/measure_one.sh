#!/usr/bin/env bash
# One measurement of the setup program that runs here (not part of the test suite): builds,
# prepares the benchmark's Wine prefix and starts its server, then runs bench/NAME.py with the
# remaining arguments (NAME.py --help says what it measures):
#   bench/measure_one.sh inflate_speed   one compressed 64 MiB file, installed silently
#   bench/measure_one.sh digest_cost     the main payload with and without its SHA-256 digests
#   bench/measure_one.sh in_use_cost --base-stub PATH   20,000 small files, fresh and updated,
#                                        with and without the look for files in use
#   bench/measure_one.sh memory          peak memory at 20,000 and 80,000 small files, ours and NSIS's
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

name=${1:?usage: bench/measure_one.sh inflate_speed|digest_cost|in_use_cost|memory [arguments]}
shift
[ -f "bench/$name.py" ] || { echo "measure_one: no bench/$name.py" >&2; exit 2; }
scripts/bootstrap.sh
scripts/build.sh
source bench/session.sh
PYTHONDONTWRITEBYTECODE=1 python3 "bench/$name.py" "$@"
