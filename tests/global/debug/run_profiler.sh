#!/usr/bin/env bash
# The profiler and the GL timers in the programs, headless from the default
# disc straight into a match, with "tweak/g_bProfiling" and
# "tweak/gl_bTimerDump" on in "user.ini":
#  - matchday in fixed-frame mode with scripted pads (d-pad right expands the
#    task loop, down selects its first task, A graphs it): the frame-120
#    screenshot shows the listing and the graph as the reference has it (the
#    shared compare helper: every channel within 8 on at least 99.5 % of
#    pixels), and "GL Timings (60 frames)" is printed every 60 frames;
#  - matchday on the wall clock: the timings name "Begin/End" and "PlatSend";
#  - matchday_release: no GL timings.
# Usage: run_profiler.sh <build folder> <listing reference.png>
set -u
build=$1
reference=$2
fail=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_DATA_HOME="$scratch/data-home"

host() {   # host <folder>: the build's host folder with the two rows on
  cp -r "$build/host" "$1"
  printf '\n[tweak]\ng_bProfiling=true\ngl_bTimerDump=true\n' >>"$1/user.ini"
}

# shellcheck source=../../support/run_program.sh
source "$(dirname "$0")/../../support/run_program.sh"

cat >"$scratch/pads.txt" <<'PADS'
0 0 -
30 0 right
34 0 -
40 0 down
44 0 -
50 0 a
54 0 -
PADS

host "$scratch/fixed"
run "matchday, profiling, fixed frames" "$scratch/fixed.log" \
  "$build/matchday" --headless --fixed-frame --frames 130 --shot-every 120 --pads "$scratch/pads.txt" \
  --host "$scratch/fixed" skipfe=true
timings=$(grep -c "^GL Timings (60 frames)$" "$scratch/fixed.log")
if [ "$timings" -ne 2 ]; then echo "FAIL: $timings GL timing blocks in 130 frames, not 2"; fail=1; else echo "ok: GL timings every 60 frames"; fi
if [ -f "$scratch/fixed/shot000.tga" ]; then
  if "$build/tests/support/md_image_compare" --shot "$scratch/fixed/shot000.tga" --reference "$reference" \
       --failure "$build/profile_listing_failed"; then
    echo "ok: the screenshot shows the profile and the graph"
  else
    echo "FAIL: the screenshot is not the reference's profile"; fail=1
  fi
else
  echo "FAIL: no screenshot"; fail=1
fi

host "$scratch/clock"
run "matchday, GL timings" "$scratch/clock.log" \
  "$build/matchday" --headless --frames 130 --host "$scratch/clock" skipfe=true
for name in "Begin/End" "PlatSend"; do
  if grep -q "^  [0-9.]*ms ($name)$" "$scratch/clock.log"; then echo "ok: the timings name $name"
  else echo "FAIL: no timing of $name"; fail=1; fi
done

host "$scratch/release"
run "matchday_release, profiling rows" "$scratch/release.log" \
  "$build/matchday_release" --headless --fixed-frame --frames 130 --host "$scratch/release" skipfe=true
if grep -q "GL Timings" "$scratch/release.log"; then echo "FAIL: matchday_release printed GL timings"; fail=1
else echo "ok: matchday_release has no GL timings"; fi
exit $fail
