#!/usr/bin/env bash
# Runs both programs headless for 300 frames in fixed-frame mode with an empty
# host folder (no ini files): each must exit 0, the development program must
# write its screenshots, its first (frame 100) must show the first legal
# screen as the reference has it (through the shared compare helper: every
# channel within 8 on at least 99.5 % of pixels; on failure the shot and a
# difference picture are left in the build folder), and "skipfe" must build a
# match straight from boot and play it (both programs).  Then both programs
# boot by pad: legal screens, the intro movie, START on the title, and the
# main menu on its first item, whose picture must match its reference; and
# left alone on the title, the development program starts the demonstration
# match after the title's minute; and an unattended test run writes its log
# and markers (both programs), and the "Physics" folder's views draw into a
# match's frame.
# Usage: run_programs.sh <build folder> <legal reference.png> <main menu reference.png>
set -u
build=$1
legal=$2
menu=$3
fail=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Each run's memory cards go to a data folder of its own in the scratch
# folder, so that every run starts from a fresh card (unless `data` names the
# folder of an earlier run).
runs=0
data=

# Each run's memory cards: its own folder, or the one `data` names.
run_setup() {
  runs=$((runs + 1))
  export XDG_DATA_HOME="${data:-$scratch/data-home-$runs}"
  mkdir -p "$XDG_DATA_HOME"
}
# shellcheck source=../../support/run_program.sh
source "$(dirname "$0")/../../support/run_program.sh"

mkdir -p "$scratch/dev" "$scratch/release" "$scratch/skipfe" "$scratch/skipfe-release"
run "matchday, 300 frames" "$scratch/dev.log" \
  "$build/matchday" --headless --fixed-frame --frames 300 --shot-every 100 --host "$scratch/dev"
shots=$(ls "$scratch/dev"/shot*.tga 2>/dev/null | wc -l)
if [ "$shots" -ne 3 ]; then echo "FAIL: matchday wrote $shots screenshots, not 3"; fail=1; else echo "ok: 3 screenshots"; fi
grep -q "screenshots are in $scratch/dev" "$scratch/dev.log" || { echo "FAIL: matchday did not say where the screenshots are"; fail=1; }
if [ -f "$scratch/dev/shot000.tga" ]; then
  if "$build/tests/support/md_image_compare" --shot "$scratch/dev/shot000.tga" --reference "$legal" \
       --failure "$build/legal_screen_failed"; then
    echo "ok: the first screenshot shows the first legal screen"
  else
    echo "FAIL: the first screenshot is not the first legal screen"; fail=1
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

# The development program's power-on load finds a fresh card without a save
# and asks whether to save (open by frame 570): A at frame 600 saves, and the
# intro movie follows the save by frame 760.  The release program first shows
# the health warning, whose prompt takes A from two seconds on (A at frame
# 150); its power-on then asks to create the save (open by frame 750): A at
# frame 750 answers, A at frame 890 goes on from the slide that announces
# automatic saving, and the intro movie follows the save.
# START on the title (which follows the legal screens, the save and the movie
# by frame 1060; by frame 1350 in the release program), then the menu's intro
# and its description line.  The movie's pace follows its sound: these runs
# write their sound to a WAV, mixed frame by frame, so that the movie ends at
# the same frame however fast the machine runs (the sound card's clock would
# let it end anywhere around START's frame).
cat >"$scratch/pads.txt" <<'PADS'
0 0 -
600 0 a
602 0 -
1134 0 start
1138 0 -
PADS
cat >"$scratch/pads-release.txt" <<'PADS'
0 0 -
150 0 a
152 0 -
750 0 a
752 0 -
890 0 a
892 0 -
1350 0 start
1354 0 -
PADS
mkdir -p "$scratch/menu" "$scratch/menu-release" "$scratch/demo"
run "matchday to the main menu" "$scratch/menu.log" \
  "$build/matchday" --headless --fixed-frame --frames 1354 --shot-every 1354 --host "$scratch/menu" \
  --pads "$scratch/pads.txt" --audio-out "$scratch/menu.wav"
saved=$XDG_DATA_HOME
if [ -f "$scratch/menu/shot000.tga" ] &&
   "$build/tests/support/md_image_compare" --shot "$scratch/menu/shot000.tga" --reference "$menu" \
     --failure "$build/main_menu_failed"; then
  echo "ok: the pads reach the main menu on its first item"
else
  echo "FAIL: the screenshot at frame 1000 is not the main menu"; fail=1
fi
run "matchday_release to the main menu" "$scratch/menu-release.log" \
  "$build/matchday_release" --headless --fixed-frame --frames 1570 --host "$scratch/menu-release" \
  --pads "$scratch/pads-release.txt" --audio-out "$scratch/menu-release.wav"

# No press, on the card the boot to the main menu saved to: the power-on
# loads the save without a question, then a minute on the title, then a
# demonstration match of two teams.
data=$saved
run "matchday idle on the title" "$scratch/demo.log" \
  "$build/matchday" --headless --fixed-frame --frames 5054 --host "$scratch/demo"
data=
if grep -q "Memory upon Exiting InitializeGameState" "$scratch/demo.log"; then
  echo "ok: the next boot loads the save and the idle title starts the demonstration match"
else
  echo "FAIL: no match was built after the title's time-out"; fail=1
fi

# An unattended test run: with "test/enable" both programs write "test.log"
# with the smoke test's line and both markers once the 5 s time-out passes.
for program in matchday matchday_release; do
  mkdir -p "$scratch/test-$program"
  run "$program test run" "$scratch/test-$program.log" \
    "$build/$program" --headless --fixed-frame --frames 400 --host "$scratch/test-$program" skipfe=true \
    test/enable=true test/smoke=true test/frame_rate=true test/frame_rate_min=1 "test/time_out_sec =5"
  if grep -q "^SUCCES: smoke test successful, didn't crash for 5.000000 seconds$" "$scratch/test-$program/test.log" 2>/dev/null &&
     [ -f "$scratch/test-$program/smoke_test.success" ] && [ -f "$scratch/test-$program/frame_rate.success" ]; then
    echo "ok: $program writes the test log and both markers"
  else
    echo "FAIL: $program did not write the test log and both markers"; fail=1
  fi
done

# The "Physics" folder's views in a match: with "Draw Physics Geoms" and
# "Draw sidelines" on, the shots of frames 150 to 750 show the collision shapes
# and their yellow lines, which the same frames without them lack.  Where the
# camera looks depends on the play, so the shot with the most yellow is judged.
for views in on off; do
  mkdir -p "$scratch/views-$views"
  keys=()
  if [ "$views" = on ]; then keys=("tweak/Draw Physics Geoms=true" "tweak/Draw sidelines=true"); fi
  run "matchday physics views $views" "$scratch/views-$views.log" \
    "$build/matchday" --headless --fixed-frame --frames 750 --shot-every 150 --host "$scratch/views-$views" \
    skipfe=true "${keys[@]}"
done
best=
yellow_on=0
yellow_off=0
for n in 000 001 002 003 004; do
  on="$scratch/views-on/shot$n.tga"
  off="$scratch/views-off/shot$n.tga"
  [ -f "$on" ] && [ -f "$off" ] || continue
  count=$("$build/tests/support/md_image_compare" --count "$on" 255 255 0 40)
  without=$("$build/tests/support/md_image_compare" --count "$off" 255 255 0 40)
  yellow_off=$((yellow_off + ${without:-1}))
  if [ "${count:-0}" -gt "$yellow_on" ]; then
    yellow_on=$count
    best=$n
  fi
done
if [ -n "$best" ]; then
  "$build/tests/support/md_image_compare" --convert "$scratch/views-off/shot$best.tga" "$scratch/views-off.png"
  if [ "$yellow_on" -ge 300 ] && [ "$yellow_off" -eq 0 ] &&
     ! env -u MATCHDAY_UPDATE_REFERENCES "$build/tests/support/md_image_compare" --shot "$scratch/views-on/shot$best.tga" \
         --reference "$scratch/views-off.png" --failure "$scratch/views" --min-matching 0.9 >/dev/null; then
    echo "ok: the physics views draw the shapes and the side lines ($yellow_on yellow pixels in shot $best)"
  else
    echo "FAIL: the physics views' shots: at most $yellow_on yellow pixels (without the views $yellow_off)"; fail=1
  fi
else
  echo "FAIL: the physics views' runs wrote no shots"; fail=1
fi

run "matchday --help" "$scratch/help.log" "$build/matchday" --help
grep -q -- "--shot-every N" "$scratch/help.log" || { echo "FAIL: --help does not list the options"; fail=1; }
if "$build/matchday" --frames nine >"$scratch/bad.log" 2>&1; then
  echo "FAIL: a malformed --frames was accepted"; fail=1
else
  grep -q -- "--frames needs a whole number" "$scratch/bad.log" && echo "ok: malformed --frames refused"
fi
exit $fail
