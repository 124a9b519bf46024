#!/usr/bin/env bash
# Builds and runs every test: a Release build with the install test and the comparison of the
# process build with an earlier version's, an ASan+UBSan build (each under ctest, then every test
# binary on its own), a ThreadSanitizer build of the library with the tests that use threads,
# the web-server, browser and load tests, and the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh all
jobs=$(nproc)

# ctest runs each case in a process of its own; a test binary must also pass when a developer
# runs it directly, with all its cases in one process.
run_each_alone() {
    local bin log
    for bin in "$1"/bin/*_test "$1"/bin/*_tests; do
        [ -x "$bin" ] || continue
        log=$(mktemp)
        if ! "$bin" >"$log" 2>&1; then
            cat "$log"
            rm -f "$log"
            echo "run-tests.sh: $bin fails when run on its own" >&2
            return 1
        fi
        rm -f "$log"
    done
    echo "Every test binary in $1 passes run on its own."
}

echo "== Release build"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DPTX_TESTS=ON -DPTX_BENCH=ON
cmake --build build/release
ctest --test-dir build/release --output-on-failure --no-tests=error -j "$jobs"
run_each_alone build/release
tests/install/run.sh build/release
# The process build against the library before the chemistry became a value, seed by seed.
tests/baseline/run.sh build/release

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPTX_SANITIZE=ON -DPTX_TESTS=ON
cmake --build build/asan
ctest --test-dir build/asan --output-on-failure --no-tests=error -j "$jobs"
run_each_alone build/asan

echo "== ThreadSanitizer build (the library with the tests that use threads)"
# Only the programs run here are built. Each runs all its cases in one process; the first race
# report ends it with a failure.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPTX_THREAD_SANITIZE=ON \
  -DPTX_TESTS=ON
tsan_tests=(threads_test chemistry_value_test digestion_threads_test)
cmake --build build/tsan --target "${tsan_tests[@]}"
for test in "${tsan_tests[@]}"; do
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" build/tsan/bin/$test
done

echo "== Web server, browser and load tests"
deploy/test.sh build/release

echo "== Fuzzing"
fuzz/run.sh

echo "All tests passed."
