# Sourced by the benchmark scripts after the build, from the project's root: a Wine prefix apart
# from the tests' one (so that neither sees the other's installs), a private X display, and one
# warm Wine server, so that no measured process pays for starting it. All stop on exit.
source scripts/lib.sh
export WINEPREFIX=$ONESETUP_BUILD_DIR/wineprefix-bench-$ONESETUP_WINDOWS_ARCH
scripts/wine-prefix.sh
trap stop_session EXIT
start_display
start_wine_server
