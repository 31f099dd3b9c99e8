#!/usr/bin/env bash
# Runs both programs headless for 600 fixed frames of a "skipfe" match with
# --audio-out and reads the WAV with md_wav_probe: each run must exit 0, the
# crowd's loops must be heard from the match's start to the end, and with
# "no_crowd" nothing is heard before the kick-off whistle, which sounds when
# play starts, 2 s into the match; with "no_audio" the match must still be built
# and played.  The default host folder beside the programs is used (its ini
# files set the crowd up).
# Usage: run_audio_programs.sh <build folder> <md_wav_probe>
set -u
build=$1
probe=$2
fail=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

run() {   # run <name> <log> <program> <args...>
  local name=$1 log=$2
  shift 2
  if ! timeout 300 "$@" >"$log" 2>&1; then
    echo "FAIL: $name exited with $? ($*)"; tail -20 "$log"; fail=1; return 1
  fi
  echo "ok: $name"
}

for program in matchday matchday_release; do
  wav="$scratch/$program.wav"
  if run "$program skipfe=true --audio-out" "$scratch/$program.log" \
       "$build/$program" --headless --fixed-frame --frames 600 --audio-out "$wav" skipfe=true; then
    if "$probe" --wav "$wav" --sound-from 0.25 --min-rms 300; then
      echo "ok: $program: the crowd is heard through the match"
    else
      echo "FAIL: $program: the match's WAV is not the crowd's"; fail=1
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
    if "$probe" --wav "$quiet" --sound-from 2.0 --sound-to 2.25 --min-rms 500; then
      echo "ok: $program: the kick-off whistle sounds as play starts"
    else
      echo "FAIL: $program: no kick-off whistle as play starts"; fail=1
    fi
  fi
  if run "$program skipfe=true no_audio=true" "$scratch/$program-no-audio.log" \
       "$build/$program" --headless --fixed-frame --frames 600 skipfe=true no_audio=true; then
    grep -q "Memory upon Exiting InitializeGameState" "$scratch/$program-no-audio.log" ||
      { echo "FAIL: $program: no match was built with no_audio"; fail=1; }
  fi
done
exit $fail
