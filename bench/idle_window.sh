#!/usr/bin/env bash
# What a resting window costs: the windowed game under a virtual X server (Xvfb, whose GL is
# Mesa's software driver), left alone on the main screen and on a level in play, and the CPU
# its process (all its threads, the GL driver's included) and the X server use over a stretch
# of seconds, read from /proc. Screenshots of both screens go to the output folder.
#
#   bench/idle_window.sh [BINARY] [OUT_DIR] [SECONDS]
#
# Needs Xvfb, xdotool and ImageMagick's `import`. The level is mode 1, level 3, started with
# the play button of its objectives panel; the hint starts pulsing a few seconds later.
set -euo pipefail

BIN=${1:-build/release/meriwen}
OUT=${2:-build/idle}
SECS=${3:-10}
mkdir -p "$OUT"
WORK=$(mktemp -d)
DISP=":$((400 + $$ % 500))"
XVFB=""
GAME=""

cleanup() {
  [ -n "$GAME" ] && kill "$GAME" 2>/dev/null && wait "$GAME" 2>/dev/null || true
  [ -n "$XVFB" ] && kill "$XVFB" 2>/dev/null && wait "$XVFB" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

Xvfb "$DISP" -screen 0 900x1000x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
for _ in $(seq 100); do
  DISPLAY=$DISP xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.1
done

# The network probe reaches a closed port of this machine only.
echo '{"probehost": "127.0.0.1", "probeport": 9}' >"$WORK/offline.json"

# measure NAME: CPU of the game and of the X server over SECS seconds, as % of one core.
measure() {
  local hz g0 x0 g1 x1
  hz=$(getconf CLK_TCK)
  g0=$(ticks "$GAME")
  x0=$(ticks "$XVFB")
  sleep "$SECS"
  g1=$(ticks "$GAME")
  x1=$(ticks "$XVFB")
  awk -v n="$1" -v g=$((g1 - g0)) -v x=$((x1 - x0)) -v hz="$hz" -v s="$SECS" \
    'BEGIN { printf "%-12s game %5.1f %% of a core, X server %5.1f %%\n", n, 100*g/hz/s, 100*x/hz/s }'
  DISPLAY=$DISP import -window root "$OUT/$1.png" 2>/dev/null || true
}

start() {
  mkdir -p "$WORK/docs"
  DISPLAY=$DISP ALSOFT_DRIVERS=null XDG_RUNTIME_DIR=$WORK \
    "$BIN" --documents "$WORK/docs" --config "$WORK/offline.json" "$@" >"$WORK/log" 2>&1 &
  GAME=$!
}

stop() {
  kill "$GAME" 2>/dev/null || true
  wait "$GAME" 2>/dev/null || true
  GAME=""
}

# The main screen: after the five-second splash and the screen's entrance.
start
sleep 12
measure mainscreen
stop

# A level in play: the play button of the objectives panel (content point 160, 443).
start --level 1 3
WID=""
for _ in $(seq 100); do
  WID=$(DISPLAY=$DISP xdotool search --name '^MERIWEN$' 2>/dev/null | head -n 1 || true)
  [ -n "$WID" ] && break
  sleep 0.1
done
sleep 3
eval "$(DISPLAY=$DISP xdotool getwindowgeometry --shell "$WID")"
read -r PX PY < <(awk -v w="$WIDTH" -v h="$HEIGHT" -v x="$X" -v y="$Y" 'BEGIN {
  s = (w / 320 < h / 480) ? w / 320 : h / 480
  printf "%d %d\n", x + (w - 320 * s) / 2 + 160 * s, y + (h - 480 * s) / 2 + 443 * s }')
DISPLAY=$DISP xdotool mousemove "$PX" "$PY" click 1
DISPLAY=$DISP xdotool mousemove 0 0
sleep 8
measure level
stop
