#!/usr/bin/env bash
# Installs the Debian packages the program and its tests need (only those missing),
# then configures and builds into ./build (or the folder ZV_BUILD_DIR names). Run by
# run.sh, test.sh and sanitize.sh; arguments go to the CMake configure step.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

packages=(
  build-essential cmake ninja-build pkg-config lld ccache
  qt6-base-dev libgl-dev qt6-translations-l10n qt6-l10n-tools
  libjemalloc-dev libsqlite3-dev sqlite3 libcurl4-openssl-dev libzint-dev libshp-dev libxlsxwriter-dev libfontconfig-dev
  postgresql libpq-dev
  googletest libgtest-dev libbenchmark-dev
  poppler-utils libxml2-utils python3 python3-dbfread python3-pyftpdlib python3-openpyxl openssl
  fonts-liberation2 fonts-dejavu-core tango-icon-theme
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

# A new build folder is built by Ninja; one made before keeps its generator.
build=${ZV_BUILD_DIR:-build}
generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
