#!/usr/bin/env bash
# Creates the private 32-bit Wine prefix once; its user folders are plain folders inside
# the prefix, so nothing a test does reaches the Linux home folder.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"

[ -f "$WINEPREFIX/.ready" ] && exit 0
echo "wine-prefix: creating $WINEPREFIX"
rm -rf "$WINEPREFIX"
mkdir -p "$(dirname "$WINEPREFIX")"
"$WINE" wineboot.exe -i >/dev/null 2>&1 || true
# Xvfb has no window manager: Wine draws the frames itself and does not wait (2 s per window)
# for a window manager to confirm that a window was hidden.
"$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
"$WINESERVER" -w
for link in "$WINEPREFIX"/drive_c/users/*/*; do
  if [ -L "$link" ]; then
    rm "$link"
    mkdir -p "$link"
  fi
done
touch "$WINEPREFIX/.ready"
