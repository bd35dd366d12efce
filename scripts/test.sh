#!/usr/bin/env bash
# Builds everything and runs the whole test suite headless; "bench" as first argument runs the benchmarks instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
if [ "${1:-}" = "bench" ]; then
  find build/bench -mindepth 2 -maxdepth 2 -type f -executable | sort | while read -r b; do
    echo "== $b"; "$b"
  done
  exit 0
fi
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$(nproc)"
