#!/usr/bin/env bash
# Plays TestStage in a real window under Xvfb the way a person would, with
# keys and clicks injected by xdotool:
#   crash into the obstacle -> game-over screen -> "Try again";
#   drive, pause with Escape -> pause screen -> "Resume";
#   drive to the finish -> win screen -> "Menu" (the scene change to the menu).
# The game is then closed (SIGTERM, which SDL turns into a quit) and prints
# its --report json line, which the calling test reads.
#
# usage: play_test_stage.sh VEXO SAVE_DIR OUT_DIR [--lang ko|en]
# Runs inside xvfb-run (the caller starts it); OUT_DIR gets log.txt and the last frame.
set -euo pipefail
vexo=$1 save=$2 out=$3
shift 3
mkdir -p "$out"

"$vexo" --scene TestStage --save-dir "$save" --report json --screenshot "$out/last.png" "$@" \
  >"$out/log.txt" 2>&1 &
game=$!
trap 'kill "$game" 2>/dev/null || true' EXIT

# The window, and the pointer over it (no window manager: focus follows the pointer).
window=$(xdotool search --sync --onlyvisible --name . | head -1)
xdotool mousemove --window "$window" 640 360
sleep 2

# Screen points of the buttons on the 1280 x 720 window (the layout's reference size).
try_again="640 394"
resume="640 298"
menu="790 612"

click() {
  xdotool mousemove $1 $2
  sleep 0.2
  xdotool mousedown 1
  sleep 0.15
  xdotool mouseup 1
  sleep 0.4
}

# 1. Off the straight line into the obstacle on the left (a short touch of
#    Left, 0.07 to 0.23 s, puts the car into it).
xdotool keydown Up keydown Left
sleep 0.12
xdotool keyup Left
sleep 2.5
xdotool keyup Up
sleep 2.5                     # the game-over screen opens 1.5 s after the blast
click $try_again
sleep 2

# 2. Drive; pause on the way and resume.
xdotool keydown Up
sleep 1
xdotool keydown Escape
sleep 0.15
xdotool keyup Escape
sleep 1.5
click $resume
xdotool keyup Up keydown Up   # the key is held again once the race runs
# 3. On to the finish; the win screen reveals its lines.
sleep 7
xdotool keyup Up
sleep 5
click $menu
sleep 3

kill -TERM "$game"
wait "$game" || true
trap - EXIT
cat "$out/log.txt"
