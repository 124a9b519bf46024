#!/usr/bin/env bash
# Whole-process benchmark of qxprocesses against the process-scan floor, with about 1024
# processes on the host. Usage: bench/page_bench.sh [RUNS] (default 300 runs of each).
# Builds the page (Release, build/release), the floor and the timer; prints both medians and
# the ratio page/floor. Target: ratio at most 1.3. PROCFLOOR_C names the floor's source.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-300}
target=1024

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target qxprocesses >/dev/null
page=$PWD/build/release/bin/qxprocesses

work=$(mktemp -d)
sleepers=()
cleanup() {
  [ ${#sleepers[@]} -gt 0 ] && kill "${sleepers[@]}" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cc -O2 -o "$work/procfloor" "${PROCFLOOR_C:-/work/shared/bench/procfloor.c}"
cc -O2 -o "$work/spawn_timer" bench/spawn_timer.c

have=$(ps -e --no-headers | wc -l)
for ((i = have; i < target; i++)); do
  sleep 3600 </dev/null >/dev/null 2>&1 &
  sleepers+=($!)
done
echo "processes on the host: $(ps -e --no-headers | wc -l) (${#sleepers[@]} sleepers started)"
echo "page libraries: $(ldd "$page" 2>&1 | awk '{print $1}' | tr '\n' ' ')"
"$work/spawn_timer" "$runs" "$page" "$work/procfloor"
