#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (headless).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
# A CI build (environment variable CI set) treats warnings as errors; the option is
# given either way, so a later local build does not keep it from the cache.
if [ -n "${CI:-}" ]; then werror=ON; else werror=OFF; fi
bash scripts/setup.sh -DZV_WARNINGS_AS_ERRORS="$werror"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600
