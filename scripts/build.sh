#!/usr/bin/env bash
# Builds the host and Windows flavours; outputs land in out/.
# ONESETUP_BUILD_DIR and ONESETUP_OUT_DIR choose other folders (default build/ and out/);
# --demo builds only what scripts/demo.sh needs.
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
arch=$(cat "$build/windows-arch")
if [ "${1:-}" = --demo ]; then
  # What scripts/demo.sh runs: the builder, and of each Windows sub-build (the products', and the
  # tests' own architecture's where that differs) only the programs the demo packs and its
  # scripted user, not the tests.
  steps=(mksetup mksetup_man_page windows-configure)
  subs=("$build/windows")
  if [ "$arch" != i686 ]; then
    steps+=(windows_tests-configure)
    subs+=("$build/windows-$arch")
  fi
  cmake --build "$build" -j"$(nproc)" --target "${steps[@]}"
  for sub in "${subs[@]}"; do
    cmake --build "$sub" -j"$(nproc)" --target setupstub uninst demo_app e2e_driver
  done
elif [ $# -gt 0 ]; then
  echo "usage: scripts/build.sh [--demo]" >&2
  exit 2
else
  cmake --build "$build" -j"$(nproc)"
fi
# The builder's Debian package (cmake/package.cmake), beside the programs it carries.
(cd "$build" && cpack -G DEB >/dev/null)
cp "$build"/package/onesetup_*_amd64.deb "$out/"
