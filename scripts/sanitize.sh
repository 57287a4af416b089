#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and UndefinedBehaviorSanitizer
# into ./build-sanitize and runs every test as CI runs them: ctest, headless, the
# server-store tests ("pg.*") on their throw-away server included. A finding ends its
# test with a failure (halt_on_error), so the run passes only when the sanitizers found
# nothing. Not part of .ci/run: the build is a second one of everything, and the tests
# run two to three times slower.
# --no-build: only the tests, on the build there is; --build-only: only the build.
# Further arguments go to ctest (after the script's own: `-R 'stock/' -j4`).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=build-sanitize
flags="-fsanitize=address,undefined -fno-omit-frame-pointer"
# - Optimised as the program runs, with debug information: every finding's stack with
#   its lines.
# - No benchmarks: they time and measure the program, which the sanitizers change.
# - No jemalloc (src/app/allocator.cpp): AddressSanitizer sees a use after free or an
#   overflow only in the memory its own allocator hands out. Its library comes first and
#   takes every allocation, so jemalloc would only start itself beside it (its background
#   thread) and serve nothing; the program runs on one allocator, the one that watches.
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_DEBUG_INFO=ON -DZV_BUILD_BENCH=OFF -DZV_USE_JEMALLOC=OFF
         "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags")
case "${1:-}" in
--no-build) shift ;;
--build-only) ZV_BUILD_DIR=$build bash scripts/setup.sh "${options[@]}"; exit 0 ;;
*) ZV_BUILD_DIR=$build bash scripts/setup.sh "${options[@]}" ;;
esac
export QT_QPA_PLATFORM=offscreen
# Leaks are not looked for: Qt, fontconfig and the tests' own ends keep memory to the
# end on purpose. Nothing is suppressed.
export ASAN_OPTIONS=detect_leaks=0:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build/Testing/Temporary"
if [ ! -f "$build/Testing/Temporary/CTestCostData.txt" ] && [ -f tests/ctest-times.txt ]; then
  cp tests/ctest-times.txt "$build/Testing/Temporary/CTestCostData.txt"
fi
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 1800 "$@"
