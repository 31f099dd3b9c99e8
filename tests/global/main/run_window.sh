#!/usr/bin/env bash
# A player's first minutes, in a window under a real X server: one program
# (matchday or matchday_release) runs with --window on an Xvfb display of its
# own, with the default disc and host folder and a fresh memory card folder,
# and is driven by real key presses through xdotool at a person's pace: the
# legal screen, the first-run question whether to save (the development
# program's; the confirm key, Space, answers it and the save is written), the
# title (the confirm key again), the main menu, a friendly's captains, sides
# and stadium, a pause at the kick-off and its resume, six seconds' run with
# D held, a pause and resume, six more seconds running and shooting (W, D,
# E), a pause, quit to the main menu, the window made wide, narrow, hidden and
# shown (the picture keeps its shape, black bars beside it), and the window
# closed by its close button; then the next boot (headless), and a second
# run closed in the middle of a match.
# Asserts, from the program's own log (the scene pushes and the pauses'
# player positions) and the window's picture, that the scenes came in order,
# that the keys moved controller 1's player, that the program ended within a
# second of each close with exit status 0 and without a sanitizer report,
# that the save exists (the next boot asks nothing), and that the program
# printed nothing from the sound library.
# Every wait is keyed on the log or the picture (generous limits: a loaded
# two-core machine draws a few frames a second with the software renderer); a
# press that a slow frame missed is pressed again; fixed sleeps only pace the
# key presses.  About 100 s a program.  Skips (exit 77) when Xvfb or xdotool
# is missing.
# Usage: run_window.sh <build folder> <program> <md_xwindow helper>
set -u
build=$1
program=$2
xwindow=$3
for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/setup installs it); the window test needs a real X server"
    exit 77
  fi
done

# The limit of every wait for a log line, in seconds (MATCHDAY_WINDOW_WAIT).
wait_limit=${MATCHDAY_WINDOW_WAIT:-240}
scratch=$(mktemp -d)
xvfb_pid=
game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  if [ -f "$scratch/game.log" ]; then
    echo "-- the program's log, last lines:"
    tail -25 "$scratch/game.log"
  fi
  exit 1
}

# Xvfb picks a free display itself and writes its number.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$scratch/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
[ -s "$scratch/display" ] || { cat "$scratch/xvfb.log"; fail "Xvfb did not start"; }
export DISPLAY=":$(head -n 1 "$scratch/display")"
unset WAYLAND_DISPLAY
echo "Xvfb on $DISPLAY"

# A fresh memory card folder, a copy of the default host folder (the
# program writes there), the default disc; software GL on two threads.
export XDG_DATA_HOME=$scratch/data
mkdir -p "$XDG_DATA_HOME"
cp -r "$build/host" "$scratch/host"
export LP_NUM_THREADS=2
export LIBGL_ALWAYS_SOFTWARE=1
"$build/$program" --window --host "$scratch/host" >"$scratch/game.log" 2>&1 &
game_pid=$!
start=$SECONDS
start0=$SECONDS

# wait_log PATTERN [FROM]: waits until a line of the log from line FROM on
# (default 1) matches the extended pattern; prints its line number.
wait_log() {
  local pattern=$1 from=${2:-1} limit=$((SECONDS + wait_limit)) line
  while [ $SECONDS -lt $limit ]; do
    line=$(tail -n +"$from" "$scratch/game.log" | grep -n -m 1 -E "$pattern" | cut -d: -f1)
    if [ -n "$line" ]; then
      echo $((from + line - 1))
      return 0
    fi
    kill -0 "$game_pid" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}
# step NAME PATTERN: the log reaches a line matching the pattern after the
# last step's; the line's number becomes the next step's start.
mark=1
step() {
  local at
  at=$(wait_log "$2" "$mark") || fail "$1: no \"$2\" in the log after $((SECONDS - start)) s"
  mark=$at
  echo "ok: $1 ($((SECONDS - start)) s)"
}

# The window, focused (there is no window manager to do it).
window=
for _ in $(seq 1 $((wait_limit * 5))); do
  window=$(xdotool search --name '^Matchday' 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.2
done
[ -n "$window" ] || fail "no window appeared"
focus() { xdotool windowfocus --sync "$window" >/dev/null 2>&1 || true; }
focus
# press KEY [HOLD]: held for a quarter of a second (HOLD seconds), as a person
# presses, so that slow frames still see it down; then a pause.
press() {
  focus
  xdotool keydown "$1"
  sleep "${2:-0.25}"
  xdotool keyup "$1"
  sleep 0.5
}
# press_until NAME KEY PATTERN: presses the key until the log shows the
# pattern after the last step (a press a slow frame missed is pressed again,
# every 15 s, at most 4 times).
press_until() {
  local name=$1 key=$2 pattern=$3 tries=0 at
  while [ $tries -lt 4 ]; do
    press "$key"
    tries=$((tries + 1))
    local limit=$((SECONDS + 15))
    while [ $SECONDS -lt $limit ]; do
      at=$(tail -n +"$mark" "$scratch/game.log" | grep -n -m 1 -E "$pattern" | cut -d: -f1)
      if [ -n "$at" ]; then
        mark=$((mark + at - 1))
        echo "ok: $name ($((SECONDS - start)) s, $tries press(es))"
        return 0
      fi
      kill -0 "$game_pid" 2>/dev/null || fail "$name: the program ended"
      sleep 0.2
    done
  done
  fail "$name: $key pressed $tries times, no \"$pattern\" in the log"
}
pushed() { echo "GameSceneManager: scene $1 pushed"; }

# The release program first shows the health warning: its prompt takes a
# press from two seconds on.
if [ "$program" = matchday_release ]; then
  step "the health warning" "$(pushed SCENE_HEALTH_WARNING)"
  sleep 3
  press_until "the health warning passed" space "$(pushed SCENE_LEGAL)"
else
  step "the legal screen" "$(pushed SCENE_LEGAL)"
fi
# A fresh card: the power-on load finds no save and asks whether to save
# (the release program then shows what the save is about to do until A).
step "the save question" "$(pushed SCENE_POPUP_MENU)"
sleep 1
# Yes is the first answer; the intro movie follows the save.
press_until "the question answered: save" space "$(pushed SCENE_MOVIE_PLAYER)"
step "the title" "$(pushed SCENE_TITLE)"
sleep 2
press_until "the main menu" space "$(pushed SCENE_MAIN_MENU)"
sleep 2
# A friendly: both sides' captains and sidekicks (four confirms), then the
# sides chooser of the same scene (controller 1 to the left, confirmed), the
# stadium.
press_until "the captains" space "$(pushed SCENE_CHOOSE_CAPTAINS)"
sleep 3
for _ in 1 2 3 4; do
  press space
  sleep 1
done
press Left
sleep 0.5
press_until "the sides chosen, the stadiums" space "$(pushed SCENE_STADIUM_SELECT)"
sleep 2
press_until "the loading screen" space "$(pushed SCENE_SUPER_LOADING)"
step "the match" "Memory upon Exiting InitializeGameState"
# The kick-off follows the loading screen's slide; the match takes START
# once it plays.
sleep 8
press_until "paused at the kick-off" Return "FrontEnd: paused"
before=$(sed -n "${mark}p" "$scratch/game.log")
sleep 1.5
press_until "resumed" space "FrontEnd: the match goes on"
# Running right (D held) for six seconds, paused: the player has moved (by
# about 25 in a 60-Hz run, 10 in the sanitizer build; 3 without the key).  On a
# loaded machine the first seconds after a resume can pass while the pause
# menu is still closing, so a run that moved too little is tried again (up to
# three times), each measured from the pause before it.
position() { sed -n 's/.*player is at (\([-0-9.]*\), \([-0-9.]*\), \([-0-9.]*\)).*/\1 \2 \3/p' <<<"$1"; }
distance() {
  awk -v a="$1" -v b="$2" -v c="$3" -v d="$4" -v e="$5" -v f="$6" \
    'BEGIN { printf "%.2f", sqrt((d - a) ^ 2 + (e - b) ^ 2 + (f - c) ^ 2) }'
}
for attempt in 1 2 3; do
  focus
  xdotool keydown d
  sleep 6
  xdotool keyup d
  press_until "paused after the run" Return "FrontEnd: paused"
  run=$(sed -n "${mark}p" "$scratch/game.log")
  sleep 1.5
  press_until "resumed again" space "FrontEnd: the match goes on"
  read -r x0 y0 z0 <<<"$(position "$before")"
  read -r x1 y1 z1 <<<"$(position "$run")"
  [ -n "${x0:-}" ] && [ -n "${x1:-}" ] || fail "the pauses did not log controller 1's player ($before / $run)"
  moved=$(distance "$x0" "$y0" "$z0" "$x1" "$y1" "$z1")
  awk -v m="$moved" 'BEGIN { exit !(m >= 6.0) }' && break
  echo "-- run $attempt: controller 1's player moved $moved; again"
  before=$run
done
# Six more seconds of play: running up and right, shooting (E) every 1.5 s.
focus
xdotool keydown w keydown d
for _ in 1 2 3 4; do
  sleep 1.2
  xdotool keydown e
  sleep 0.3
  xdotool keyup e
done
xdotool keyup d keyup w
press_until "paused after the play" Return "FrontEnd: paused"
sleep 1.5
if awk -v m="$moved" 'BEGIN { exit !(m >= 6.0) }'; then
  echo "ok: the keys moved controller 1's player $moved from ($x0, $y0, $z0) to ($x1, $y1, $z1)"
else
  fail "controller 1's player moved $moved, from ($x0, $y0, $z0) to ($x1, $y1, $z1), with D held 6 s"
fi
# Quit: up to the quit entry, confirm, then down to yes and confirm.
press Up
press_until "the quit question" space "$(pushed OVERLAY_POPUP)"
sleep 1
press Down
press_until "back at the main menu" space "$(pushed SCENE_MAIN_MENU)"
sleep 3

# picture_within W H: the window made W x H; its picture (what is not black)
# must lie inside the 640:448 rectangle centred in it (2 pixels' slack), and
# fill most of it.
picture_within() {
  local w=$1 h=$2 fit_w fit_h fit_x fit_y box
  # (The whole window on the screen: X reads back only what is shown.)
  xdotool windowmove "$window" 0 0
  xdotool windowsize "$window" "$w" "$h"
  if [ $((w * 448)) -gt $((h * 640)) ]; then
    fit_h=$h; fit_w=$((h * 640 / 448))
  else
    fit_w=$w; fit_h=$((w * 448 / 640))
  fi
  fit_x=$(((w - fit_w) / 2)); fit_y=$(((h - fit_h) / 2))
  local limit=$((SECONDS + 30))
  while [ $SECONDS -lt $limit ]; do
    sleep 1
    box=$("$xwindow" picture "$window") || fail "the window's picture cannot be read"
    read -r _ bx by bw bh _ ww wh <<<"$box"
    [ "$bx" = none ] && continue
    [ "$ww" = "$w" ] && [ "$wh" = "$h" ] || continue
    if [ "$bx" -ge $((fit_x - 2)) ] && [ "$by" -ge $((fit_y - 2)) ] &&
       [ $((bx + bw)) -le $((fit_x + fit_w + 2)) ] && [ $((by + bh)) -le $((fit_y + fit_h + 2)) ] &&
       [ $((bw * bh * 2)) -ge $((fit_w * fit_h)) ]; then
      echo "ok: in a $w x $h window the picture keeps its shape ($box; the fit is $fit_x $fit_y $fit_w $fit_h)"
      return 0
    fi
  done
  fail "in a $w x $h window the picture is $box, outside the fit $fit_x $fit_y $fit_w $fit_h"
}
picture_within 1200 400
picture_within 500 900
# Hidden and shown again: it draws on.
xdotool windowunmap --sync "$window"
sleep 2
xdotool windowmap --sync "$window"
picture_within 960 672

# close_window WHEN: the close button; the program must end within a second,
# status 0.
close_window() {
  local closed_at status= ended_ms
  closed_at=$(date +%s%N)
  "$xwindow" close "$window" || fail "the window could not be asked to close"
  for _ in $(seq 1 600); do
    if ! kill -0 "$game_pid" 2>/dev/null; then
      wait "$game_pid"
      status=$?
      break
    fi
    sleep 0.05
  done
  ended_ms=$((($(date +%s%N) - closed_at) / 1000000))
  [ -n "$status" ] || fail "$1: the program did not end within 30 s of the window's close"
  game_pid=
  [ "$status" -eq 0 ] || fail "$1: the program ended with status $status after the window's close"
  [ "$ended_ms" -le 1000 ] || fail "$1: the program took $ended_ms ms to end after the window's close"
  echo "ok: $1, the window closed: status 0, $ended_ms ms after the close"
  if grep -q -E "Sanitizer|runtime error|ALSA lib|snd_" "$scratch/game.log"; then
    grep -E "Sanitizer|runtime error|ALSA lib|snd_" "$scratch/game.log" | head -5
    fail "$1: the log holds a sanitizer's or the sound library's report"
  fi
  # Without a sound device, one line says so (with one, none).
  local silent
  silent=$(grep -c "plays without sound" "$scratch/game.log")
  [ "$silent" -le 1 ] || fail "$1: the log says $silent times that the game plays without sound"
}
close_window "at the main menu"

# The save exists: the next boot loads it and asks nothing before the intro
# movie (headless, in fixed-frame time; the release program's health warning
# passed with A at frame 150).
boot_pads=(--frames 900)
if [ "$program" = matchday_release ]; then
  printf '0 0 -\n150 0 a\n152 0 -\n' >"$scratch/boot-pads.txt"
  boot_pads=(--frames 1050 --pads "$scratch/boot-pads.txt")
fi
"$build/$program" --headless --fixed-frame "${boot_pads[@]}" --host "$scratch/host" \
  --audio-out "$scratch/boot.wav" >"$scratch/boot.log" 2>&1 || fail "the next boot ended with $?"
sed -n "/$(pushed SCENE_MOVIE_PLAYER)/q;p" "$scratch/boot.log" >"$scratch/boot-before-movie.log"
if grep -q "$(pushed SCENE_MOVIE_PLAYER)" "$scratch/boot.log" &&
   ! grep -q "$(pushed SCENE_POPUP_MENU)" "$scratch/boot-before-movie.log"; then
  echo "ok: the next boot loads the save without a question"
else
  grep "GameSceneManager" "$scratch/boot.log" | head
  fail "the next boot asked a question or reached no movie: the save was not written"
fi

# Closed in the middle of a match (straight from boot): status 0 within a
# second.
"$build/$program" --window --host "$scratch/host" skipfe=true >"$scratch/game.log" 2>&1 &
game_pid=$!
start=$SECONDS
mark=1
step "a match from boot" "Memory upon Exiting InitializeGameState"
window=
for _ in $(seq 1 $((wait_limit * 5))); do
  window=$(xdotool search --name '^Matchday' 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || fail "no window appeared for the match from boot"
sleep 5
close_window "in the match"
echo "ok: $program, $((SECONDS - start0)) s in all"
