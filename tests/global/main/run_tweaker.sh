#!/usr/bin/env bash
# The developer tweaker end to end, both programs headless with scripted pads.
# The development program opens the menu (Z with the R trigger fully in), opens
# "Most Recently Used" (filled from the recent-tweaks file), flips "frame
# smiler", runs "Tweak To Config", "Save User Config" and "Write Tweaker Tree
# to TweakerTree.txt", flips "frame smiler" twice more and closes the menu:
# "user.ini", which held the row's key, must hold the new value, the tree dump
# must start with the root and the folder, and every change must be appended
# to the recent-tweaks file.  A restart compacts that file with the row last
# (first in the folder).  The release program with the same pads writes none
# of the tweaker's files and leaves "user.ini" alone.
# Usage: run_tweaker.sh <build folder>
set -u
build=$1
fail=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# shellcheck source=../../support/run_program.sh
source "$(dirname "$0")/../../support/run_program.sh"
expect_file() {   # expect_file <what> <file> <wanted text>
  if [ "$(cat "$2" 2>/dev/null)" == "$3" ]; then echo "ok: $1"; else
    echo "FAIL: $1; $2 holds:"; cat "$2" 2>/dev/null; fail=1; fi
}

# Frame, buttons; a press holds two frames.  The R trigger's pressure is the
# last number of a line.
cat >"$scratch/pads.txt" <<'PADS'
0 0 -
40 0 z+r 0 0 0 0 0 1
42 0 -
50 0 right
52 0 -
60 0 down
62 0 -
70 0 right
72 0 -
80 0 down
82 0 -
90 0 right
92 0 -
100 0 down
102 0 -
110 0 right
112 0 -
120 0 down
122 0 -
130 0 right
132 0 -
140 0 up
142 0 -
146 0 up
148 0 -
152 0 up
154 0 -
160 0 right
162 0 -
170 0 right
172 0 -
180 0 z+r 0 0 0 0 0 1
182 0 -
PADS

# The host folder's files as the programs name them ("user.ini",
# "recentTweaks"), lowered by the host's path rule.
for folder in dev release; do
  mkdir -p "$scratch/$folder"
  printf '[tweak]\nframe smiler = true\n' >"$scratch/$folder/user.ini"
done
printf 'Write Tweaker Tree to TweakerTree.txt\nSave User Config\nTweak To Config\nframe smiler\n' \
  >"$scratch/dev/recenttweaks"

run "matchday with the tweaker" "$scratch/dev.log" "$build/matchday" --headless --fixed-frame --frames 200 \
  --host "$scratch/dev" --pads "$scratch/pads.txt"
expect_file "user.ini holds the new value" "$scratch/dev/user.ini" $'[tweak]\nframe smiler = false'
expect_file "every change was appended to recentTweaks" "$scratch/dev/recenttweaks" \
  $'Write Tweaker Tree to TweakerTree.txt\nSave User Config\nTweak To Config\nframe smiler\nframe smiler\nTweak To Config\nSave User Config\nWrite Tweaker Tree to TweakerTree.txt\nframe smiler\nframe smiler'
if [ "$(head -2 "$scratch/dev/tweakertree.txt" 2>/dev/null)" == $'ROOT\n  Most Recently Used' ] &&
   grep -qx '  Tweaker' "$scratch/dev/tweakertree.txt" && grep -qx '    frame smiler' "$scratch/dev/tweakertree.txt"; then
  echo "ok: TweakerTree.txt lists the tree"
else
  echo "FAIL: TweakerTree.txt:"; head -5 "$scratch/dev/tweakertree.txt" 2>/dev/null; fail=1
fi

run "matchday restarted" "$scratch/restart.log" "$build/matchday" --headless --fixed-frame --frames 5 \
  --host "$scratch/dev"
expect_file "the restart lists the row first" "$scratch/dev/recenttweaks" \
  $'Tweak To Config\nSave User Config\nWrite Tweaker Tree to TweakerTree.txt\nframe smiler'

run "matchday_release with the same pads" "$scratch/release.log" "$build/matchday_release" --headless \
  --fixed-frame --frames 200 --host "$scratch/release" --pads "$scratch/pads.txt"
for file in recenttweaks tweakertree.txt; do
  if [ -e "$scratch/release/$file" ]; then echo "FAIL: matchday_release wrote $file"; fail=1; fi
done
expect_file "matchday_release left user.ini alone" "$scratch/release/user.ini" $'[tweak]\nframe smiler = true'
exit $fail
