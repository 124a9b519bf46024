#!/usr/bin/env bash
# Builds qxprocesses alone (Release, without the tests' and benchmarks' dependencies) into
# build/page; the binary is build/page/bin/qxprocesses. Used by run-page.sh and deploy/serve.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/page -G Ninja -DCMAKE_BUILD_TYPE=Release -DPTX_TESTS=OFF -DPTX_BENCH=OFF >/dev/null
cmake --build build/page --target qxprocesses
