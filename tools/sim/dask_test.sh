#!/usr/bin/env bash
# Runs tools/sim/dask_test.py with a Python that has Dask's distributed package (the system's
# where another Python comes first on the path); exit 77 (skipped) when none has it.
here=$(dirname "$0")
for py in /usr/bin/python3 python3; do
  if command -v "$py" >/dev/null 2>&1 && "$py" -c "import distributed" 2>/dev/null; then
    exec "$py" "$here/dask_test.py" "$@"
  fi
done
echo "skipped: Dask's distributed package is missing (Debian: python3-distributed)"
exit 77
