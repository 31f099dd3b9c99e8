#!/usr/bin/env bash
# Runs matchday straight into a match (the front end skipped) for 330 frames of
# fixed-frame time with one screenshot at the end, over a scratch copy of the
# default host folder, and compares the shot with the reference through the
# shared compare helper: every channel within 8 on at least 99.5 % of pixels.
# Frame 330 is about 1.65 s into the kick-off's 2-s wait (the presentation's
# "GameBegin" holds the kick-off back for its first 228 or so frames, then the
# kick-off reset comes): the players hold their kick-off places and the gameplay camera,
# neutral and at its near framing, has settled on the kick-off captain, so the
# picture depends on neither the play nor the seed.
# On failure the shot and a difference picture are left in the build folder.
# Usage: stadium_shot.sh <build folder> <reference.png>
set -u
build=$1
reference=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -r "$build/host/." "$scratch/"
rm -f "$scratch"/shot*.tga
if ! timeout 900 "$build/matchday" --host "$scratch" --headless --fixed-frame --frames 330 --shot-every 330 \
     skipfe=true Frame_Smiler=false >"$scratch/run.log" 2>&1; then
  echo "FAIL: matchday exited with $?"; tail -20 "$scratch/run.log"; exit 1
fi
shot=$(ls "$scratch"/shot*.tga 2>/dev/null | head -1)
[ -n "$shot" ] || { echo "FAIL: no screenshot"; tail -20 "$scratch/run.log"; exit 1; }
"$build/tests/support/md_image_compare" --shot "$shot" --reference "$reference" \
  --failure "$build/stadium_gameplay_failed"
