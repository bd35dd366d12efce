#!/usr/bin/env bash
# Builds the program and starts it on its bundled demo data folder (build/app/VT_Bases).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
exec build/app/veltaro "$@"
