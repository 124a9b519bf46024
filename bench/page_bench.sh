#!/usr/bin/env bash
# Whole-process benchmark of qxprocesses against the process-scan floor, with about 1024
# processes on the host. Usage: bench/page_bench.sh [RUNS] (default 300 runs of each).
# Builds the page (Release, build/release), the floor and the timer; prints both medians and
# the ratio page/floor. Target: ratio at most 1.3.
# The floor is bench/procfloor.c; PROCFLOOR_C names another source for it.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-300}
target=1024

floor_source=${PROCFLOOR_C:-bench/procfloor.c}
if [ ! -f "$floor_source" ]; then
  echo "page_bench.sh: the floor's source $floor_source is missing" >&2
  echo "  (it ships as bench/procfloor.c; PROCFLOOR_C=path names another copy)" >&2
  exit 1
fi
for tool in cc cmake ninja ps; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "page_bench.sh: $tool is missing (scripts/setup.sh page installs what the page needs)" >&2
    exit 1
  fi
done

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

cc -O2 -o "$work/procfloor" "$floor_source"
cc -O2 -o "$work/spawn_timer" bench/spawn_timer.c

have=$(ps -e --no-headers | wc -l)
for ((i = have; i < target; i++)); do
  sleep 3600 </dev/null >/dev/null 2>&1 &
  sleepers+=($!)
done
echo "processes on the host: $(ps -e --no-headers | wc -l) (${#sleepers[@]} sleepers started)"
echo "page libraries: $(ldd "$page" 2>&1 | awk '{print $1}' | tr '\n' ' ')"
"$work/spawn_timer" "$runs" "$page" "$work/procfloor"
