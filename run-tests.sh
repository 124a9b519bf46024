#!/usr/bin/env bash
# Builds and runs every test: a Release build with the install test, an ASan+UBSan build, the
# web-server, browser and load tests, and the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh all
jobs=$(nproc)

echo "== Release build"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DPTX_TESTS=ON -DPTX_BENCH=ON
cmake --build build/release
ctest --test-dir build/release --output-on-failure --no-tests=error -j "$jobs"
tests/install/run.sh build/release

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPTX_SANITIZE=ON -DPTX_TESTS=ON
cmake --build build/asan
ctest --test-dir build/asan --output-on-failure --no-tests=error -j "$jobs"

echo "== Web server, browser and load tests"
deploy/test.sh build/release

echo "== Fuzzing"
fuzz/run.sh

echo "All tests passed."
