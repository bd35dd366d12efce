#!/usr/bin/env bash
# Builds everything and runs the whole test suite headless; "bench" as first argument runs the benchmarks instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
if [ "${1:-}" = "bench" ]; then
  for b in build/bench/*/bench_*; do [ -x "$b" ] && "$b"; done
  exit 0
fi
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$(nproc)"
