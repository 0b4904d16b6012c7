#!/usr/bin/env bash
# Plays a script the bot wrote (build/wins/scripts/LEVEL-MODE.txt) in the program, with the seed
# its header names, and checks that the level ends as the bot saw it end.
#
#   tools/bot/replay.sh MERIWEN_BINARY SCRIPT [STATUS]     STATUS: completed (default), gameover, …
set -euo pipefail
binary=$1 script=$2 want=${3:-completed}
seed=$(sed -n 's/^# meriwen --headless --seed \([0-9]*\) .*/\1/p' "$script" | head -1)
if [ -z "$seed" ]; then
  echo "replay: $script names no seed" >&2
  exit 2
fi
docs=$(mktemp -d)
trap 'rm -rf "$docs"' EXIT
last=$("$binary" --headless --quiet --seed "$seed" --documents "$docs" --script "$script" | tail -1)
got=$(printf '%s' "$last" | sed -n 's/.*"status":"\([a-z]*\)".*/\1/p')
if [ "$got" != "$want" ]; then
  echo "replay: $script with seed $seed ends \"$got\", the bot saw \"$want\"" >&2
  exit 1
fi
echo "replay: $script with seed $seed ends \"$got\""
