#!/usr/bin/env bash
# Builds the program and its data folder only (no tests, no benchmarks) and starts it on the
# bundled demo data (build/app/VT_Bases). It needs a graphical session.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh veltaro
exec build/app/veltaro "$@"
