# Sourced by the scripts that run Windows programs: the private Wine prefix and its settings.
ONESETUP_ROOT=${ONESETUP_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
ONESETUP_BUILD_DIR=${ONESETUP_BUILD_DIR:-$ONESETUP_ROOT/build}
ONESETUP_OUT_DIR=${ONESETUP_OUT_DIR:-$ONESETUP_ROOT/out}
export ONESETUP_BUILD_DIR ONESETUP_OUT_DIR
if [ -z "${ONESETUP_WINDOWS_ARCH:-}" ]; then
  ONESETUP_WINDOWS_ARCH=$(cat "$ONESETUP_BUILD_DIR/windows-arch" 2>/dev/null || "$ONESETUP_ROOT/scripts/windows-arch.sh")
fi
export ONESETUP_WINDOWS_ARCH
if [ "$ONESETUP_WINDOWS_ARCH" = i686 ]; then
  export WINEARCH=win32 WINE=/usr/lib/wine/wine
else
  export WINEARCH=win64 WINE=/usr/lib/wine/wine64 WINELOADER=/usr/lib/wine/wine64
fi
export WINESERVER=/usr/bin/wineserver
export WINEPREFIX=${WINEPREFIX:-$ONESETUP_BUILD_DIR/wineprefix-$ONESETUP_WINDOWS_ARCH}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-winemenubuilder.exe=d;mscoree=d;mshtml=d}
