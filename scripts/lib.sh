# Sourced by the scripts that run Windows programs here (tests, demo, benchmark): the Wine
# settings (wine-env.sh), the folders of the programs, Linux paths as Wine names them, resource
# ids, and a private X display with one warm Wine server.
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"

# The setup program and the uninstaller that run here, and the programs the end-to-end tests
# use (the scripted user e2e_driver.exe, e2e_marker.exe): built for ONESETUP_WINDOWS_ARCH.
if [ "$ONESETUP_WINDOWS_ARCH" = i686 ]; then
  ONESETUP_PROGRAMS=$ONESETUP_OUT_DIR
  ONESETUP_E2E_PROGRAMS=$ONESETUP_BUILD_DIR/windows/e2e
else
  ONESETUP_PROGRAMS=$ONESETUP_BUILD_DIR/windows-$ONESETUP_WINDOWS_ARCH/out
  ONESETUP_E2E_PROGRAMS=$ONESETUP_BUILD_DIR/windows-$ONESETUP_WINDOWS_ARCH/e2e
fi
export ONESETUP_PROGRAMS ONESETUP_E2E_PROGRAMS

# windows_path PATH: the path as Windows programs under Wine name it: C:\... inside the
# prefix's drive_c, else Z:\... (Wine's drive for the root folder).
windows_path() {
  local path
  path=$(realpath -m "$1")
  case $path in
    "$WINEPREFIX/drive_c") echo 'C:\' ;;
    "$WINEPREFIX/drive_c"/*) path=${path#"$WINEPREFIX/drive_c"}; echo "C:${path//\//\\}" ;;
    *) echo "Z:${path//\//\\}" ;;
  esac
}

# resource_id NAME: the number src/res/resource.h gives NAME (IDC_INTRO_TEXT, IDS_...).
resource_id() {
  local id
  id=$(sed -n "s/^#define $1 \([0-9][0-9]*\)\$/\1/p" "$ONESETUP_ROOT/src/res/resource.h")
  [ -n "$id" ] || { echo "lib.sh: src/res/resource.h defines no $1" >&2; return 1; }
  echo "$id"
}

# start_display: starts Xvfb on the first free display number from 90 on, exports DISPLAY and
# waits until it answers; fails when no display comes up. stop_session ends it.
ONESETUP_XVFB_PID=
start_display() {
  local n
  for n in $(seq 90 189); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    ONESETUP_XVFB_PID=$!
    for _ in $(seq 50); do
      if xdpyinfo -display ":$n" >/dev/null 2>&1; then
        export DISPLAY=:$n
        return 0
      fi
      kill -0 "$ONESETUP_XVFB_PID" 2>/dev/null || break  # taken by another Xvfb meanwhile
      sleep 0.1
    done
    kill "$ONESETUP_XVFB_PID" 2>/dev/null || true
    ONESETUP_XVFB_PID=
  done
  echo "lib.sh: no private X display could be started (Xvfb :90 to :189)" >&2
  return 1
}

# start_wine_server: one persistent Wine server for the prefix, so that no program pays for
# starting one and none starts while another one shuts down. A server that an interrupted run
# left behind would make the new one give up (wineserver -p then exits 2 without a word), so it
# is stopped first.
start_wine_server() {
  "$WINESERVER" -k 2>/dev/null || true
  "$WINESERVER" -p || { echo "lib.sh: no Wine server could be started for $WINEPREFIX" >&2; return 1; }
}

# stop_session: stops the Wine server and the display that this script started (for trap EXIT).
stop_session() {
  "$WINESERVER" -k 2>/dev/null || true
  [ -z "$ONESETUP_XVFB_PID" ] || kill "$ONESETUP_XVFB_PID" 2>/dev/null || true
}
