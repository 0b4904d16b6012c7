#!/usr/bin/env bash
# Draws a study's plots with gnuplot from its study.csv:
#   difficulty.png  the win rate over the levels for each mode, one panel per bot
#   bots.png        the bots side by side, one panel per mode
#   spread.png      the skill spread (mcts's win rate less random's) over the levels, per mode
#   plot.sh STUDY_DIR
set -euo pipefail
dir=${1:?usage: plot.sh STUDY_DIR}
csv="$dir/study.csv"
[ -f "$csv" ] || { echo "plot.sh: no study.csv in $dir" >&2; exit 2; }
command -v gnuplot >/dev/null || { echo "plot.sh: gnuplot is missing (tools/setup.sh installs it)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
names=(RELAX EASY MEDIUM HARD EXPERT)
# One data file per mode and bot: level, win rate, its interval.
awk -F, -v out="$work" 'NR > 1 { f = out "/" $2 "-" $3 ".dat"; print $1, $6, $7, $8 > f }
  NR > 1 && $17 != "" { f = out "/spread-" $2 ".dat"; print $1, $17 > f }' "$csv"
bots=$(awk -F, 'NR > 1 && !seen[$3]++ { printf "%s ", $3 }' "$csv")
modes=$(awk -F, 'NR > 1 && !seen[$2]++ { printf "%s ", $2 }' "$csv")
nb=$(echo $bots | wc -w)
nm=$(echo $modes | wc -w)
style='set yrange [0:1.05]; set xrange [0.5:60.5]; set grid; set key outside right; set xlabel "level"; set ylabel "win rate"; set xtics 0,5,60; set mxtics 5'
{
  echo "set terminal pngcairo size 1100,$((300 * nb)) font ',9'"
  echo "set output '$dir/difficulty.png'"
  echo "set multiplot layout $nb,1 title 'Win rate by level and mode'"
  echo "$style"
  for b in $bots; do
    plots=""
    for m in $modes; do
      plots="$plots '$work/$m-$b.dat' using 1:2 with linespoints pt 7 ps 0.5 title '${names[$((m - 1))]}',"
    done
    echo "set title '$b'"
    echo "plot ${plots%,}"
  done
  echo "unset multiplot"
  echo "set output '$dir/bots.png'"
  echo "set terminal pngcairo size 1100,$((300 * nm)) font ',9'"
  echo "set multiplot layout $nm,1 title 'The bots side by side'"
  for m in $modes; do
    plots=""
    for b in $bots; do
      plots="$plots '$work/$m-$b.dat' using 1:2:3:4 with yerrorlines pt 7 ps 0.5 title '$b',"
    done
    echo "set title '${names[$((m - 1))]}'"
    echo "plot ${plots%,}"
  done
  echo "unset multiplot"
  if ls "$work"/spread-*.dat >/dev/null 2>&1; then
    echo "set terminal pngcairo size 1100,400 font ',9'"
    echo "set output '$dir/spread.png'"
    echo "set title 'Skill spread: the mcts win rate less the random one'"
    echo "set yrange [-0.2:1.05]; set ylabel 'skill spread'"
    plots=""
    for m in $modes; do
      plots="$plots '$work/spread-$m.dat' using 1:2 with linespoints pt 7 ps 0.5 title '${names[$((m - 1))]}',"
    done
    echo "plot ${plots%,}"
  fi
} > "$work/plot.gp"
gnuplot "$work/plot.gp"
echo "plots: $dir/difficulty.png $dir/bots.png$( [ -f "$dir/spread.png" ] && echo " $dir/spread.png")"
