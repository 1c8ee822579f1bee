#!/usr/bin/env bash
# Runs a Windows program under the private prefix and passes on its exit code.
# Output goes through a file: Wine's helper processes would keep a pipe open.
set -uo pipefail
source "$(dirname "$0")/wine-env.sh"
log=$(mktemp)
"$WINE" "$@" >"$log" 2>&1
rc=$?
cat "$log"
rm -f "$log"
exit $rc
