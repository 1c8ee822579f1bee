#!/usr/bin/env bash
# Compares the tests CTest has registered in a build folder with tests/expected-tests.txt, so
# that a group of tests that stopped being registered fails the run instead of going unnoticed.
# Usage: check-test-list.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: check-test-list.sh BUILD_DIR}
expected=$root/tests/expected-tests.txt

registered=$(ctest --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: //p' | sort)
listed=$(grep -v '^#' "$expected" | grep . | sort)
missing=$(comm -23 <(echo "$listed") <(echo "$registered"))
unlisted=$(comm -13 <(echo "$listed") <(echo "$registered"))
if [ -n "$missing" ] || [ -n "$unlisted" ]; then
  [ -z "$missing" ] || printf 'check-test-list: NOT REGISTERED (listed in tests/expected-tests.txt):\n%s\n' "$missing" >&2
  [ -z "$unlisted" ] || printf 'check-test-list: registered but not listed in tests/expected-tests.txt:\n%s\n' "$unlisted" >&2
  exit 1
fi
echo "check-test-list: all $(echo "$listed" | wc -l) expected tests are registered"
