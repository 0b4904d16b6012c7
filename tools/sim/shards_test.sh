#!/usr/bin/env bash
# A study played whole and the same study played in three shards and merged give the same files,
# byte for byte; a merge missing a shard or given one twice is refused.
#   shards_test.sh MERIWEN_SIM WORKDIR
set -euo pipefail
sim=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
study=(--levels 2,9 --modes 1,5 --bots random,greedy --games 5 --seed 11 --verify 4 --max-moves 8)
"$sim" "${study[@]}" --jobs 2 --quiet --out "$work/whole"
for k in 1 2 3; do
  "$sim" "${study[@]}" --jobs 1 --quiet --shard "$k/3" --out "$work/part$k"
done
"$sim" merge "$work/part3" "$work/part1" "$work/part2" --out "$work/merged" >/dev/null
for f in settings.json games.csv study.csv study.json pages.txt; do
  cmp "$work/whole/$f" "$work/merged/$f"
done
# The first game of each level, mode and bot was checked in the real game and kept.
# The first game of each level, mode and bot was checked in the real game and kept, and the
# game with the longest settle is the same one.
diff -r "$work/whole/replays" "$work/merged/replays"
test "$(ls "$work/merged/replays" | grep -c -- '-first.txt')" -eq 8
test "$(ls "$work/merged/replays" | grep -c -- '-longest-settle.txt')" -eq 1
if "$sim" merge "$work/part1" "$work/part2" --out "$work/short" 2>/dev/null; then
  echo "a merge without shard 3 was taken" >&2
  exit 1
fi
if "$sim" merge "$work/part1" "$work/part1" "$work/part2" "$work/part3" --out "$work/twice" 2>/dev/null; then
  echo "a merge with shard 1 twice was taken" >&2
  exit 1
fi
echo "shards merge to the whole study"
