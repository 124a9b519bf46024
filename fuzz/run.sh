#!/usr/bin/env bash
# Builds the libFuzzer targets with clang 14 and runs each over its seed corpus
# (fuzz/corpus/<target>/), then fuzzes it for a bounded time. Usage: fuzz/run.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-${PTX_FUZZ_SECONDS:-20}}
CXX=clang++-14 CC=clang-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPTX_FUZZ=ON -DPTX_TESTS=OFF -DPTX_BENCH=OFF >/dev/null
cmake --build build/fuzz
for corpus in fuzz/corpus/*/; do
  target=$(basename "$corpus")
  work="build/fuzz/corpus/$target"
  mkdir -p "$work"
  echo "== $target: seeds, then ${seconds}s of fuzzing"
  "build/fuzz/bin/$target" -runs=0 "$corpus"
  "build/fuzz/bin/$target" -max_total_time="$seconds" -max_len=65536 "$work" "$corpus" \
    2>&1 | tail -n 3
done
