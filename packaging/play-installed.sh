#!/usr/bin/env bash
# Plays a game with an installed program, from wherever it was installed: the program must
# find its own assets beside it (no --resources, no MERIWEN_ASSETS, never the source tree),
# show its version and play without a missing asset. With a script the bot wrote
# (tools/bot/replay.sh) it plays that level to its end; without one it plays into a level.
#
#   packaging/play-installed.sh PATH/TO/games/meriwen [BOT_SCRIPT]
set -euo pipefail
prog="$1" script="${2:-}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
unset MERIWEN_ASSETS
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
"$prog" --version | grep -q '^meriwen [0-9]' || { echo "no version from $prog" >&2; exit 1; }
printf 'wait 6000\nstart 1 1\nplay\nsettle\ndump\n' > "$work/game.txt"
"$prog" --headless --documents "$work/docs" --script "$work/game.txt" > "$work/out.txt" 2> "$work/err.txt"
grep -q '"screen":"level"' "$work/out.txt" || {
  echo "the installed game did not reach the level" >&2
  cat "$work/err.txt" >&2
  exit 1
}
if grep -q 'missing\|does not exist' "$work/err.txt"; then
  echo "the installed game misses a file:" >&2
  cat "$work/err.txt" >&2
  exit 1
fi
if [ -n "$script" ]; then
  bash "$root/tools/bot/replay.sh" "$prog" "$script" completed
fi
echo "the installed program played from $(dirname "$prog")"
