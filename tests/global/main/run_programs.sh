#!/usr/bin/env bash
# Runs both programs headless for 300 frames in fixed-frame mode with an empty
# host folder (no ini files): each must exit 0, the development program must
# write its screenshots, its first (frame 100) must show the legal scene's
# placeholder as the reference has it (through the shared compare helper:
# every channel within 8 on at least 99.5 % of pixels; on failure the shot and
# a difference picture are left in the build folder), and "skipfe" must build a
# match straight from boot and play it (both programs).
# Usage: run_programs.sh <build folder> <legal reference.png>
set -u
build=$1
legal=$2
fail=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The programs' memory cards go to the scratch folder.
export XDG_DATA_HOME="$scratch/data-home"

run() {   # run <name> <log> <program> <args...>
  local name=$1 log=$2
  shift 2
  if ! timeout 300 "$@" >"$log" 2>&1; then
    echo "FAIL: $name exited with $? ($*)"; tail -20 "$log"; fail=1; return 1
  fi
  echo "ok: $name"
}

mkdir -p "$scratch/dev" "$scratch/release" "$scratch/skipfe" "$scratch/skipfe-release"
run "matchday, 300 frames" "$scratch/dev.log" \
  "$build/matchday" --headless --fixed-frame --frames 300 --shot-every 100 --host "$scratch/dev"
shots=$(ls "$scratch/dev"/shot*.tga 2>/dev/null | wc -l)
if [ "$shots" -ne 3 ]; then echo "FAIL: matchday wrote $shots screenshots, not 3"; fail=1; else echo "ok: 3 screenshots"; fi
grep -q "screenshots are in $scratch/dev" "$scratch/dev.log" || { echo "FAIL: matchday did not say where the screenshots are"; fail=1; }
if [ -f "$scratch/dev/shot000.tga" ]; then
  if "$build/tests/support/md_image_compare" --shot "$scratch/dev/shot000.tga" --reference "$legal" \
       --failure "$build/legal_placeholder_failed"; then
    echo "ok: the first screenshot shows the legal placeholder"
  else
    echo "FAIL: the first screenshot is not the legal placeholder"; fail=1
  fi
fi

run "matchday_release, 300 frames" "$scratch/release.log" \
  "$build/matchday_release" --headless --fixed-frame --frames 300 --host "$scratch/release"

run "matchday skipfe=true" "$scratch/skipfe.log" \
  "$build/matchday" --headless --fixed-frame --frames 300 --host "$scratch/skipfe" skipfe=true
grep -q "Memory upon Exiting InitializeGameState" "$scratch/skipfe.log" ||
  { echo "FAIL: skipfe did not build the match"; fail=1; }
run "matchday_release skipfe=true" "$scratch/skipfe-release.log" \
  "$build/matchday_release" --headless --fixed-frame --frames 300 --host "$scratch/skipfe-release" skipfe=true

run "matchday --help" "$scratch/help.log" "$build/matchday" --help
grep -q -- "--shot-every N" "$scratch/help.log" || { echo "FAIL: --help does not list the options"; fail=1; }
if "$build/matchday" --frames nine >"$scratch/bad.log" 2>&1; then
  echo "FAIL: a malformed --frames was accepted"; fail=1
else
  grep -q -- "--frames needs a whole number" "$scratch/bad.log" && echo "ok: malformed --frames refused"
fi
exit $fail
