#!/usr/bin/env bash
# Runs every fuzz target of a libFuzzer build side by side for a while (`make fuzz`).
#   fuzz/run.sh BUILD_DIR SECONDS [TARGET...]
# Each grows a working corpus under BUILD_DIR/corpus/NAME from the seeds in fuzz/corpus/NAME
# and the shipped files; what it finds lands in BUILD_DIR/findings/. Exits non-zero when a
# target found anything.
set -uo pipefail
cd "$(dirname "$0")/.."
build=$1
seconds=$2
shift 2
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=(settings progress catalogue bmfont script image promotion cardtext); fi

declare -A shipped=(
  [settings]="assets/settings.json"
  [progress]="assets/levels.json"
  [catalogue]="assets/catalogue.json"
  [bmfont]="assets/SmokyGlass_Big_Grey.fnt assets/font_Small3_White.fnt"
  [script]=""
  [image]="assets/candya.png assets/bg3.jpg"
  [promotion]=""
  [cardtext]=""
)

mkdir -p "$build/findings"
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=1
pids=()
for t in "${targets[@]}"; do
  work="$build/corpus/$t"
  mkdir -p "$work"
  cp -n fuzz/corpus/"$t"/* "$work"/ 2>/dev/null || true
  for f in ${shipped[$t]}; do cp -n "$f" "$work"/ 2>/dev/null || true; done
  "$build/fuzz/meriwen_fuzz_$t" "$work" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/findings/$t-" \
    >"$build/fuzz-$t.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then rc=0; else rc=$?; fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-$t.log" | grep -o '[0-9]*$')
  echo "$t: ${runs:-?} inputs in ${seconds}s, exit $rc (log: $build/fuzz-$t.log)"
  [ "$rc" -ne 0 ] && status=1
done
ls "$build/findings" 2>/dev/null | sed 's/^/finding: /'
exit $status
