#!/usr/bin/env bash
# Runs both programs headless for 600 fixed frames of a "skipfe" match with
# --audio-out and reads the WAV with md_wav_probe: each run must exit 0; with
# "no_audio" the match must still be built and played.  The default host
# folder beside the programs is used (its ini files set the crowd up).
#
# The start-of-play whistle (the default disc's is an 833 Hz tone) is due at
# its frame: the WAV starts with the sound output at start-up, in the first
# frame, which also builds the match and resets it for the kick-off; play
# starts, with the whistle, 2 s of match play (100 fixed steps) after that
# reset, at the end of frame 122 (the loading holds two frames without steps),
# and the whistle's voice starts in the next block mixed, WAV block 406, at
# 2.030 s (test_matchaudio checks the frame against the match's own steps).  With "no_crowd" the whistle is the first thing heard,
# within one frame (1/60 s) of that; with the crowd it is still heard there,
# and the crowd's loops (1 s samples) are heard from the match's start through
# the whistle to the end of the run, so they loop.
# Usage: run_audio_programs.sh <build folder> <md_wav_probe>
set -u
build=$1
probe=$2
fail=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# shellcheck source=../../support/run_program.sh
source "$(dirname "$0")/../../support/run_program.sh"

# The whistle's start in the WAV (block 406 of 160 frames at 32 kHz) and one
# frame later.
whistle=2.03
whistle_late=2.0475

for program in matchday matchday_release; do
  wav="$scratch/$program.wav"
  if run "$program skipfe=true --audio-out" "$scratch/$program.log" \
       "$build/$program" --headless --fixed-frame --frames 600 --audio-out "$wav" skipfe=true; then
    if "$probe" --wav "$wav" --sound-from 0.25 --min-rms 300; then
      echo "ok: $program: the crowd is heard through the match, and loops after the whistle"
    else
      echo "FAIL: $program: the match's WAV is not the crowd's"; fail=1
    fi
    if "$probe" --wav "$wav" --tone 833 --tone-from "$whistle" --window 0.15 --tone-share 0.4; then
      echo "ok: $program: the whistle is heard over the crowd at its frame"
    else
      echo "FAIL: $program: no whistle over the crowd at its frame"; fail=1
    fi
  fi
  quiet="$scratch/$program-no-crowd.wav"
  if run "$program skipfe=true no_crowd=true" "$scratch/$program-no-crowd.log" \
       "$build/$program" --headless --fixed-frame --frames 600 --audio-out "$quiet" skipfe=true no_crowd=true; then
    if "$probe" --wav "$quiet" --quiet-to 2.0 --min-rms 50; then
      echo "ok: $program: without the crowd the match is quiet until the kick-off"
    else
      echo "FAIL: $program: something but the crowd is heard before the kick-off"; fail=1
    fi
    if "$probe" --wav "$quiet" --sound-from 2.0 --sound-to 2.25 --min-rms 500 &&
       "$probe" --wav "$quiet" --onset-between "$whistle" "$whistle_late" &&
       "$probe" --wav "$quiet" --tone 833 --tone-from "$whistle" --window 0.15 --tone-share 0.5; then
      echo "ok: $program: the kick-off whistle sounds at its frame as play starts"
    else
      echo "FAIL: $program: no kick-off whistle at its frame"; fail=1
    fi
  fi
  if run "$program skipfe=true no_audio=true" "$scratch/$program-no-audio.log" \
       "$build/$program" --headless --fixed-frame --frames 600 skipfe=true no_audio=true; then
    grep -q "Memory upon Exiting InitializeGameState" "$scratch/$program-no-audio.log" ||
      { echo "FAIL: $program: no match was built with no_audio"; fail=1; }
  fi
done
exit $fail
