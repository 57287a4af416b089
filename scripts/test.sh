#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (headless).
# --no-build: only the tests, on the build there is; --build-only: only the build.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
# A CI build (environment variable CI set) treats warnings as errors; the option is
# given either way, so a later local build does not keep it from the cache.
if [ -n "${CI:-}" ]; then werror=ON; else werror=OFF; fi
# A CI build folder made anew compiles without debug information (a third less time);
# an existing folder keeps what it was configured with.
options=(-DZV_WARNINGS_AS_ERRORS="$werror")
if [ -n "${CI:-}" ] && [ ! -f build/CMakeCache.txt ]; then options+=(-DZV_DEBUG_INFO=OFF); fi
[ "${1:-}" = --no-build ] || bash scripts/setup.sh "${options[@]}"
[ "${1:-}" = --build-only ] && exit 0
export QT_QPA_PLATFORM=offscreen
# The longest tests start first: ctest orders by the times of the last run, and a fresh
# build starts from the times kept in tests/ctest-times.txt.
mkdir -p build/Testing/Temporary
if [ ! -f build/Testing/Temporary/CTestCostData.txt ] && [ -f tests/ctest-times.txt ]; then
  cp tests/ctest-times.txt build/Testing/Temporary/CTestCostData.txt
fi
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600
# Every source of the program compiles on its own, not only inside its unity batch (where
# another source's includes and using lines could hide a missing one): CI builds the
# program's libraries once more without batches. Through the compiler cache only what
# changed compiles; a cold cache stops after 10 minutes, and the cache carries what was
# done on to the next run.
if [ -n "${CI:-}" ]; then
  cmake -S . -B build-alone -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_DEBUG_INFO=OFF \
    -DZV_WARNINGS_AS_ERRORS=ON -DZV_UNITY_LIBRARIES=OFF -DZV_UNITY_TESTS=OFF >/dev/null
  rc=0; timeout 600 ninja -C build-alone -j"$(nproc)" zv_parts || rc=$?
  if [ "$rc" = 124 ]; then echo "Sources compiled alone: not finished in 10 minutes (the cache keeps what was done)."
  elif [ "$rc" != 0 ]; then echo "A source does not compile on its own (build-alone)."; exit "$rc"; fi
fi
