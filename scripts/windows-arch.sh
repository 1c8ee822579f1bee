#!/usr/bin/env bash
# Prints the Windows architecture the tests can run here: i686 when this kernel runs
# 32-bit programs (32-bit Wine works), else x86_64 (64-bit Wine).
if [ -x /usr/lib/wine/wine ] && timeout 20 /usr/lib/wine/wine --version >/dev/null 2>&1; then
  echo i686
else
  echo x86_64
fi
