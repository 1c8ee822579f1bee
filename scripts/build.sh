#!/usr/bin/env bash
# Builds the host and Windows flavours; outputs land in out/.
# ONESETUP_BUILD_DIR and ONESETUP_OUT_DIR choose other folders (default build/ and out/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${ONESETUP_BUILD_DIR:-$root/build}
out=${ONESETUP_OUT_DIR:-$root/out}
mkdir -p "$build"
[ -f "$build/windows-arch" ] || scripts/windows-arch.sh > "$build/windows-arch"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DWINDOWS_TEST_ARCH="$(cat "$build/windows-arch")" -DONESETUP_OUT_DIR="$out" >/dev/null
fi
cmake --build "$build" -j"$(nproc)"
