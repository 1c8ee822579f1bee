#!/usr/bin/env bash
# Runs a command with the private prefix set to one Windows version, and sets the prefix back to the
# version it had on every way out. Usage: windows-version.sh VERSION COMMAND [ARGS...]
# VERSION is one of win7, win8, win81, win10, win11 (the versions the setup program's manifest
# names); before the command runs, a program under Wine must report that version, else it fails.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
version=${1:?usage: windows-version.sh VERSION COMMAND [ARGS...]}
shift
[ $# -gt 0 ] || { echo "usage: windows-version.sh VERSION COMMAND [ARGS...]" >&2; exit 2; }

# What Wine's winecfg sets for each version, and the version number a program then sees. This Wine
# has no entry for Windows 11: it is Windows 10 with the build number that Windows 11 reports.
case $version in
  win7) base=win7 expected=6.1.7601 ;;
  win8) base=win8 expected=6.2.9200 ;;
  win81) base=win81 expected=6.3.9600 ;;
  win10) base=win10 expected=10.0.18362 ;;
  win11) base=win10 expected=10.0.22000 ;;
  *) echo "windows-version.sh: unknown version $version (win7, win8, win81, win10, win11)" >&2; exit 2 ;;
esac
nt_key='HKLM\Software\Microsoft\Windows NT\CurrentVersion'

# reported_version: the version a program started now sees (cmd's "ver": GetVersionEx), or
# nothing. Wine at times cannot start a program at all while the server of a previous command
# winds down: that is asked again a few times before the callers report what they got.
reported_version() {
  local attempt version
  for attempt in 1 2 3 4 5; do
    version=$("$WINE" cmd.exe /c ver 2>/dev/null | tr -d '\r' |
              sed -n 's/.*Version \([0-9][0-9.]*\).*/\1/p; s/.*Windows \([0-9][0-9.]*\).*/\1/p' | head -1) || true
    [ -n "$version" ] && break
    sleep 1
  done
  echo "$version"
}

# set_version NAME [BUILD]: what winecfg sets, and the build number; a command that could not be
# started shows in the version reported afterwards, which the callers check.
set_version() {
  "$WINE" winecfg.exe /v "$1" >/dev/null 2>&1 || true
  if [ -n "${2:-}" ]; then
    "$WINE" reg add "$nt_key" /v CurrentBuild /d "$2" /f >/dev/null 2>&1 || true
    "$WINE" reg add "$nt_key" /v CurrentBuildNumber /d "$2" /f >/dev/null 2>&1 || true
  fi
}

# set_and_check NAME BUILD EXPECTED: sets the version, again once should the prefix not report it.
set_and_check() {
  local attempt
  for attempt in 1 2; do
    set_version "$1" "$2"
    [ "$(reported_version)" = "$3" ] && return 0
  done
  return 1
}

before=$(reported_version)
[ -n "$before" ] || { echo "windows-version.sh: the prefix $WINEPREFIX reports no Windows version" >&2; exit 1; }
# The prefix's own version is set back from the same table (its winecfg name and build number).
restore=
for candidate in win7:6.1.7601 win8:6.2.9200 win81:6.3.9600 win10:10.0.18362 win10:10.0.22000; do
  [ "${candidate#*:}" = "$before" ] && restore=$candidate
done
[ -n "$restore" ] || { echo "windows-version.sh: the prefix reports $before, a version this script cannot set back" >&2; exit 1; }

set_back() {
  local build=${restore##*.}
  [ "$restore" != win10:10.0.22000 ] && build=
  set_and_check "${restore%%:*}" "$build" "$before" ||
    { echo "windows-version.sh: the prefix was set back to $(reported_version), not $before" >&2; return 1; }
}
trap 'set_back || exit 1' EXIT

build=
[ "$version" = win11 ] && build=${expected##*.}
if ! set_and_check "$base" "$build" "$expected"; then
  echo "windows-version.sh: set to $version, the prefix reports $(reported_version) instead of $expected" >&2
  exit 1
fi
echo "windows-version.sh: the prefix reports Windows $expected ($version)"
"$@"
