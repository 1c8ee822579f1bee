#!/usr/bin/env bash
# Checks a shortcut written by the engine with lnkinfo, a reader of shortcut files written by
# others: the engine test program saves it into a folder here, lnkinfo reads it on the host.
# Usage: lnkinfo_check.sh RUN_WINE ENGINE_TESTS_EXE
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
run_wine=$1
engine_tests=$2

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
ONESETUP_LNK_EXPORT_DIR=$(windows_path "$folder")
export ONESETUP_LNK_EXPORT_DIR
"$run_wine" "$engine_tests" --gtest_filter=CreateShortcut.FileForHostReader > "$folder/run.log" 2>&1 || {
  cat "$folder/run.log"; echo "lnkinfo_check: the engine test program failed"; exit 1; }

link="$folder/Acme Editor.lnk"
[ -f "$link" ] || { echo "lnkinfo_check: no shortcut at $link"; exit 1; }
lnkinfo "$link" > "$folder/lnkinfo.txt"

failed=0
expect() {
  local label=$1 value=$2
  local actual
  actual=$(sed -n "s/^[[:space:]]*$label[[:space:]]*: //p" "$folder/lnkinfo.txt")
  if [ "$actual" != "$value" ]; then
    echo "lnkinfo_check: $label is '$actual', expected '$value'"
    failed=1
  fi
}
expect "Local path" 'C:\Program Files\Acme Editor\acme.exe'
expect "Command line arguments" '--log "C:\windows\setup0.log"'
expect "Description" 'Acme Editor.lnk'
if [ $failed -ne 0 ]; then
  cat "$folder/lnkinfo.txt"
  exit 1
fi
echo "lnkinfo_check: target, arguments and description agree"
