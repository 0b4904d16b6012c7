#!/usr/bin/env bash
# clang-tidy over the project's sources with the checks of .clang-tidy, in parallel.
#   tools/tidy.sh BUILD_DIR JOBS [all]
# BUILD_DIR holds the compile database (compile_commands.json). Without "all" it looks at the game,
# the platform and the tools; with "all" also at the tests and the fuzz targets. The compiler's
# own warnings are left to the build (-Werror there); only the checks' findings count here.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
jobs=$2
scope=${3:-}
db="$build/compile_commands.json"
if [ ! -f "$db" ]; then
  echo "tidy: no compile database in $build (configure the build first)" >&2
  exit 2
fi
files=()
while IFS= read -r f; do
  case "$f" in
    tests/* | fuzz/* | bench/*) [ "$scope" = all ] || continue ;;
  esac
  # Only what the database compiles (the benchmarks are not in the test build's).
  grep -qF "\"file\": \"$PWD/$f\"" "$db" && files+=("$f")
done < <(git ls-files '*.cpp')
echo "tidy: ${#files[@]} files, $jobs at a time"
printf '%s\n' "${files[@]}" |
  xargs -P "$jobs" -n 4 clang-tidy -p "$build" --quiet --extra-arg=-Wno-everything 2> >(grep -v '^[0-9]* warnings\? generated\.$' >&2)
