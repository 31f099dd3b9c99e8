#!/usr/bin/env bash
# Runs both programs headless for 600 fixed frames of a "skipfe" match with
# --audio-out and reads the WAV with md_wav_probe: each run must exit 0; with
# "no_audio" the match must still be built and played.  The default host
# folder beside the programs is used (its ini files set the crowd up).
#
# The match opens with the presentation's "GameBegin" (the stadium's and the
# kick-off's cut-scenes); its last cut plays the swipe sound, the first thing
# heard without the crowd, and the kick-off reset follows.  The start-of-play
# whistle (the default disc's is an 833 Hz tone) comes 2 s of match play (100
# fixed steps) after that reset, in the next block mixed.  The opening's length
# is each disc's script's: the WAV times below are the two programs' (found
# with md_wav_probe; a change to a disc's presentation script moves them).
# With "no_crowd" the swipe is the first thing heard, within one frame (1/60 s)
# of its time, and the whistle's tone follows at its time; with the crowd the
# whistle is still heard there, and the crowd's loops (1 s samples) are heard
# from the match's start through the whistle to the end of the run, so they
# loop.
# Usage: run_audio_programs.sh <build folder> <md_wav_probe>
set -u
build=$1
probe=$2
fail=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# shellcheck source=../../support/run_program.sh
source "$(dirname "$0")/../../support/run_program.sh"

# The swipe's and the whistle's starts in the WAV, by program.
times() {
  case $1 in
    matchday) swipe=3.515; whistle=5.815 ;;
    matchday_release) swipe=3.315; whistle=5.615 ;;
  esac
  swipe_late=$(awk "BEGIN { print $swipe + 0.0175 }")
  whistle_end=$(awk "BEGIN { print $whistle + 0.25 }")
}
for program in matchday matchday_release; do
  times "$program"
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
    if "$probe" --wav "$quiet" --onset-between "$swipe" "$swipe_late"; then
      echo "ok: $program: without the crowd the match is quiet until the opening's last cut"
    else
      echo "FAIL: $program: the first sound without the crowd is not the opening's swipe"; fail=1
    fi
    if "$probe" --wav "$quiet" --sound-from "$whistle" --sound-to "$whistle_end" --min-rms 500 &&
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
