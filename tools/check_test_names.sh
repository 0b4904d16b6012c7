#!/usr/bin/env bash
# Every parameterised case of the given test programs has a name in words and prints as words:
# none is named by its index, and no parameter prints as raw bytes. A case that does needs a
# PrintTo beside its struct and a name generator on its INSTANTIATE_TEST_SUITE_P.
set -euo pipefail
bad=0
for program in "$@"; do
  suite=""
  while IFS= read -r line; do
    if [[ "$line" != " "* ]]; then
      suite="$line"
    elif [[ "$line" == *"-byte object"* || "$line" =~ ^\ \ [^\ ]*/[0-9]+(\ |$) ]]; then
      echo "$(basename "$program"): ${suite}${line#  }" | cut -c1-200
      bad=1
    fi
  done < <("$program" --gtest_list_tests)
done
exit $bad
