#!/usr/bin/env bash
# The process build against the library as it was before the chemistry became a value (commit
# 085f675, the parent of the series that made it one): every seed of the differential and
# build fuzz corpora is built by both versions' process interfaces, each in a child of its own,
# and their exit statuses, document error statuses and output bytes must be the same.
# Usage: tests/baseline/run.sh [BUILD]   BUILD: a build tree of this checkout (build/release)
# The earlier version is taken from git (git archive) and built once into build/baseline/.
set -euo pipefail
cd "$(dirname "$0")/../.."
current=${1:-build/release}
rev=085f675
base=build/baseline

if ! git rev-parse -q --verify "$rev^{commit}" >/dev/null 2>&1; then
  echo "tests/baseline/run.sh: commit $rev is not in this checkout, so there is nothing to compare with"
  exit 1
fi
if [ "$(cat "$base/source.rev" 2>/dev/null)" != "$rev" ]; then
  rm -rf "$base/source"
  mkdir -p "$base/source"
  git archive "$rev" | tar -x -C "$base/source"
  echo "$rev" >"$base/source.rev"
fi
cmake -S "$base/source" -B "$base/library" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPTX_TESTS=OFF \
  -DPTX_BENCH=OFF >/dev/null
cmake --build "$base/library" --target ptxcommon
cmake --build "$current" --target ptxcommon

build_driver() {  # build-dir library-source library-build
  cmake -S tests/baseline -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DPTX_LIBRARY_SOURCE="$PWD/$2" -DPTX_LIBRARY_BUILD="$PWD/$3" >/dev/null
  cmake --build "$1"
}
build_driver "$base/driver-$rev" "$base/source" "$base/library"
build_driver "$base/driver-current" . "$current"

# Both load from the same directory, so that their messages name the same file.
scratch=$(mktemp -d /tmp/ptxbaseline.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
seeds=(fuzz/corpus/chemistry_diff/* fuzz/corpus/config_build/*)
"$base/driver-$rev/bin/process_driver" "$scratch" "${seeds[@]}" >"$scratch/before.txt"
"$base/driver-current/bin/process_driver" "$scratch" "${seeds[@]}" >"$scratch/now.txt"
if ! cmp -s "$scratch/before.txt" "$scratch/now.txt"; then
  diff -a -u --label "$rev" --label current "$scratch/before.txt" "$scratch/now.txt" | head -200
  echo "tests/baseline/run.sh: the process build differs from that of $rev" >&2
  exit 1
fi
echo "The process build gives what $rev gave for all ${#seeds[@]} seeds."
