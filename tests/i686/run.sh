#!/usr/bin/env bash
# Runs the 32-bit products themselves (out/setupstub.exe, out/uninst.exe) under 32-bit Wine, natively
# where this kernel runs 32-bit code, else under qemu-user emulation set up here and removed on every
# way out. They run in a prefix of their own: a 64-bit one whose 32-bit part (syswow64, the 32-bit
# COM classes) was set up by its own 32-bit programs, so that a 32-bit process finds the shell's
# link object. Registered as the CTest test i686_products (tests/i686/e2e.cmake).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

# The 64-bit Wine hands every 32-bit program to the 32-bit loader, which finds the native server.
export ONESETUP_WINDOWS_ARCH=x86_64
export WINEPREFIX=${ONESETUP_BUILD_DIR:-$root/build}/wineprefix-wow64
e2e_programs=${ONESETUP_E2E_PROGRAMS:?names the folder of the 32-bit scripted user: run through CTest (scripts/test.sh)}
source "$root/scripts/lib.sh"
source "$root/scripts/ia32.sh"
export ONESETUP_E2E_PROGRAMS=$e2e_programs  # lib.sh names the 64-bit ones

finish() {
  "$WINESERVER" -k 2>/dev/null || true
  ia32_stop_emulation
}
trap finish EXIT
ia32_start_emulation

# The prefix's 32-bit part is made by 32-bit programs while it is created; one made while they could
# not run lacks it and is made again.
has_32bit_part() {
  [ -f "$WINEPREFIX/drive_c/windows/syswow64/shell32.dll" ] &&
    grep -qi 'Wow6432Node\\\\CLSID\\\\{00021401-0000-0000-C000-000000000046}' "$WINEPREFIX/system.reg"
}
if [ -f "$WINEPREFIX/.onesetup-prefix" ] && ! has_32bit_part; then
  rm "$WINEPREFIX/.onesetup-prefix"
fi
started=$SECONDS
"$root/scripts/wine-prefix.sh"
[ $((SECONDS - started)) -lt 5 ] || echo "run.sh: prefix $WINEPREFIX made in $((SECONDS - started)) s"
has_32bit_part || { echo "run.sh: $WINEPREFIX has no 32-bit part (syswow64, 32-bit COM classes)" >&2; exit 1; }

start_wine_server
cd "$here"
python3 -m unittest -v test_products
