#!/usr/bin/env bash
# Builds qxprocesses and runs it once, printing the page it writes.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh page
cmake -S . -B build/page -G Ninja -DCMAKE_BUILD_TYPE=Release -DPTX_TESTS=OFF -DPTX_BENCH=OFF >/dev/null
cmake --build build/page --target qxprocesses
status=0
build/page/bin/qxprocesses || status=$?
echo
echo "[exit status $status]"
exit "$status"
