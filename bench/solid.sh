#!/usr/bin/env bash
# Runs bench/solid.py (not part of the test suite): LZMA in solid blocks beside deflate, NSIS
# /SOLID lzma and 7-Zip -mx=9. Builds everything, installs NSIS and p7zip when they are missing,
# and prepares the benchmark's Wine prefix and a private X display as bench/run.sh does.
# Arguments go to solid.py (--help).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/bootstrap.sh
if ! command -v makensis >/dev/null || ! command -v 7z >/dev/null; then
  echo "bench: installing nsis and p7zip-full"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends nsis p7zip-full
fi
scripts/build.sh
source bench/session.sh

PYTHONDONTWRITEBYTECODE=1 python3 bench/solid.py "$@"
