#!/usr/bin/env bash
# The demo: installs what is missing, builds the builder and the programs the demo runs (not the
# tests: scripts/test.sh builds those), packs examples/demo into
# out/demo/setup.exe with one continuation volume (setup2.vol), installs it under Wine (on
# this display, or under Xvfb when there is none), confirming and answering the volume prompt
# automatically, then shows what was installed where and the path of a screenshot.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/bootstrap.sh
scripts/build.sh --demo
source scripts/lib.sh  # ONESETUP_PROGRAMS: the Windows programs that Wine runs here

out=$ONESETUP_OUT_DIR/demo
stage=$out/project
mksetup=$ONESETUP_OUT_DIR/mksetup
stub=$ONESETUP_PROGRAMS/setupstub.exe
uninst=$ONESETUP_PROGRAMS/uninst.exe
for program in "$stub" "$uninst" "$ONESETUP_PROGRAMS/demo/app/DemoApp.exe"; do
  [ -f "$program" ] || { echo "demo: $program has not been built" >&2; exit 1; }
done

# The publisher's folder: the project file with the application beside it.
rm -rf "$stage" "$out"/setup.exe "$out"/setup*.vol
mkdir -p "$stage"
cp examples/demo/demo.ini "$stage/"
cp -r "$ONESETUP_PROGRAMS/demo/app" "$stage/app"

# To show spanning, the volume size is chosen so that setup.exe keeps half of the data and
# setup2.vol holds the rest: measure a one-file build first.
pack=("$mksetup" build "$stage/demo.ini" -o "$out/setup.exe" --stub "$stub" --uninstaller "$uninst")
"${pack[@]}" -q
size=$(stat -c %s "$out/setup.exe")
data=$("$mksetup" list "$out/setup.exe" | sed -n 's/^file entries (offsets in the data archive of \([0-9]*\) bytes.*/\1/p')
"${pack[@]}" --volume-size $((size - data / 2))
"$mksetup" verify "$out/setup.exe"

# A Wine prefix of its own, so the demo never mixes with the tests' prefix.
export WINEPREFIX=$ONESETUP_BUILD_DIR/wineprefix-demo-$ONESETUP_WINDOWS_ARCH
scripts/wine-prefix.sh
trap stop_session EXIT
[ -n "${DISPLAY:-}" ] || start_display
start_wine_server

# The scripted user: press OK on the main dialog, accept the proposed .\setup2.vol, confirm the
# final message. It pauses once so that the screen can be captured with the dialog up.
driver=$ONESETUP_E2E_PROGRAMS/e2e_driver.exe
scratch=$(mktemp -d)
shot=$out/screenshot.png
idok=1  # Windows' own id of the OK button
cat > "$scratch/steps.txt" <<STEPS
start $(windows_path "$out/setup.exe")
dialog $(resource_id IDC_INTRO_TEXT)
sync $(windows_path "$scratch/shot")
click $idok
dialog $(resource_id IDC_VOLUME_PATH)
click $idok
gone
message $(resource_id IDS_INSTALL_FINISHED)
click $idok
exit 60
STEPS
touch "$scratch/before"
scripts/run-wine.sh "$driver" "$(windows_path "$scratch/steps.txt")" > "$scratch/driver.log" 2>&1 &
driver_pid=$!
for _ in $(seq 600); do
  [ -e "$scratch/shot.ready" ] && break
  kill -0 "$driver_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -e "$scratch/shot.ready" ]; then
  import -window root -display "$DISPLAY" "$shot"
  touch "$scratch/shot.go"
fi
status=0
wait "$driver_pid" || status=$?
if [ "$status" -ne 0 ]; then
  echo "demo: the installation did not go through:" >&2
  cat "$scratch/driver.log" >&2
  exit 1
fi

echo
echo "Installed (files the setup program wrote in $WINEPREFIX):"
find "$WINEPREFIX/drive_c" -type f -newer "$scratch/before" ! -path '*/Temp/*' ! -path '*/temp/*' | sort |
  sed "s|^$WINEPREFIX/drive_c/|  C:\\\\|; s|/|\\\\|g"
echo
echo "Screenshot of the setup program: $shot"
rm -rf "$scratch"
