#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need (only when missing).
set -euo pipefail
PKGS=(build-essential cmake ninja-build pkg-config
      qt6-base-dev qt6-translations-l10n libgl-dev fonts-dejavu-core
      libsqlite3-dev sqlite3 libzip-dev libpugixml-dev
      googletest libgtest-dev libgmock-dev libbenchmark-dev
      libxlsxwriter-dev python3-openpyxl)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
