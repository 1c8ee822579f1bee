#!/usr/bin/env bash
# Prints the Windows architecture the tests can run here: i686 when this kernel runs 32-bit
# programs itself (32-bit Wine works), else x86_64 (64-bit Wine). 32-bit Wine under qemu-user
# emulation does not count: it works, but takes a minute for each program it starts.
source "$(dirname "$0")/ia32.sh"
if ia32_runs_natively; then
  echo i686
else
  echo x86_64
fi
