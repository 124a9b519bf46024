#!/usr/bin/env bash
# Builds the fuzz targets with clang 14 (libFuzzer, ASan+UBSan), replays each seed corpus, then
# fuzzes each target for a bounded time. Any crash, sanitizer report or hang fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}

CXX=clang++-14 CC=clang-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPTX_FUZZ=ON -DPTX_TESTS=OFF -DPTX_BENCH=OFF
cmake --build build/fuzz

for target in config_document formula config_build chemistry_diff isotope peptide mgf digest; do
  fuzzer=build/fuzz/bin/${target}_fuzz
  seeds=fuzz/corpus/$target
  work=build/fuzz/corpus/$target
  artifacts=build/fuzz/artifacts/$target/
  mkdir -p "$work" "$artifacts"
  echo "-- $target: replaying $(ls "$seeds" | wc -l) seeds"
  "$fuzzer" -artifact_prefix="$artifacts" "$seeds"/*
  echo "-- $target: fuzzing for $seconds s"
  "$fuzzer" -max_total_time="$seconds" -timeout=10 -max_len=8192 -artifact_prefix="$artifacts" \
    -print_final_stats=1 "$work" "$seeds"
done
