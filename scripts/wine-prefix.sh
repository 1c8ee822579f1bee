#!/usr/bin/env bash
# Creates the private Wine prefix; its user folders are plain folders inside the prefix, so
# nothing a test does reaches the Linux home folder. A prefix made by another version of this
# script or of wine-env.sh (its stamp holds their hash) is made afresh.
set -euo pipefail
scripts=$(cd "$(dirname "$0")" && pwd)
source "$scripts/wine-env.sh"

stamp=$WINEPREFIX/.onesetup-prefix
recipe=$(cat "$scripts/wine-prefix.sh" "$scripts/wine-env.sh" | sha256sum | cut -d' ' -f1)
[ "$(cat "$stamp" 2>/dev/null)" = "$recipe" ] && exit 0
echo "wine-prefix: creating $WINEPREFIX"
"$WINESERVER" -k 2>/dev/null || true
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
[ -d "$WINEPREFIX/drive_c/windows" ] || { echo "wine-prefix: $WINEPREFIX was not created" >&2; exit 1; }
echo "$recipe" > "$stamp"
