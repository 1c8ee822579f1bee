#!/usr/bin/env bash
# Installs what is missing, builds both flavours and runs every test. Arguments go to CTest
# (scripts/test.sh -R windows_engine). Without a test filter, the run also fails when the tests
# registered are not exactly those of tests/expected-tests.txt.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/bootstrap.sh
scripts/build.sh
scripts/wine-prefix.sh
source scripts/lib.sh
source scripts/ia32.sh

# A private X display for the tests that open windows, and one warm Wine server. The test of the
# 32-bit products (tests/i686/run.sh) sets up and removes their emulation itself; an entry that a
# run killed on its time limit left behind goes at the end.
trap 'stop_session; ia32_remove_stale_entries' EXIT
start_display
start_wine_server

status=0
ctest --test-dir "$ONESETUP_BUILD_DIR" --output-on-failure --no-tests=error "$@" || status=$?

filtered=no
for arg in "$@"; do
  case $arg in
    -R|-E|-L|-LE|-I|-U|-FA|-FS|-FC|--rerun-failed|--tests-regex*|--exclude-regex*|--label-regex*|--label-exclude*|\
    --tests-information*|--union|--fixture-exclude*|--exclude-fixture*|--tests-from-file*|--exclude-from-file*)
      filtered=yes ;;
  esac
done
if [ "$filtered" = no ]; then
  scripts/check-test-list.sh "$ONESETUP_BUILD_DIR" || status=1
fi
exit $status
