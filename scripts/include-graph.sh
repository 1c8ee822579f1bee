#!/usr/bin/env bash
# Which folder of src/ includes which: one line per pair, "from -> to (number of #include lines)".
# With --check, also fails when a folder includes one that must stay above it: the setup program
# (engine) and the uninstaller (uninstall) share only what lies below both, so neither includes
# the other, and the layers below them (framework, script, install_log, archive) include neither.
# The uninstaller asks about files in use with the setup program's dialog (ui), which includes only
# the layers below both.
# Usage: include-graph.sh [--check]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root/src"

# "from to" for every quoted include of another src/ folder ("folder/file.h").
pairs=$(grep -rHoE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z_0-9]+/[^"]+"' --include='*.h' --include='*.cpp' . |
        sed -E 's|^\./([^/]+)/[^:]*:.*"([^/]+)/.*|\1 \2|' | awk '$1 != $2')
graph=$(echo "$pairs" | grep . | sort | uniq -c | awk '{ printf "%s -> %s (%d)\n", $2, $3, $1 }')
echo "$graph"

[ "${1:-}" = "--check" ] || exit 0
# Folder and the folders it must never include.
forbidden=(
  "engine uninstall"
  "uninstall engine app archive"
  "ui engine uninstall app install_log archive"
  "install_log engine uninstall app ui"
  "script engine uninstall app ui install_log"
  "framework engine uninstall app ui install_log script"
)
status=0
for rule in "${forbidden[@]}"; do
  read -r from above <<<"$rule"
  for to in $above; do
    if echo "$pairs" | grep -qx "$from $to"; then
      echo "include-graph: src/$from includes src/$to:" >&2
      grep -rnE "#[[:space:]]*include[[:space:]]+\"$to/" "$from" >&2
      status=1
    fi
  done
done
[ $status -ne 0 ] || echo "include-graph: every folder includes only what lies below it"
exit $status
