#!/usr/bin/env bash
# formula_mass_bench of an earlier revision against this tree's, alternately, pinned to one core.
# Usage: bench/compare_formula_mass.sh [BEFORE_BUILD AFTER_BUILD]
#   With two build directories, runs the bin/formula_mass_bench each holds. Without, builds both
#   (Release, the benchmark target only): the earlier revision BEFORE_REV (default 085f675) in a
#   detached worktree BEFORE_TREE (default ../wt-before-REV beside the repository, added when
#   missing) into BEFORE_TREE/build, and this tree into build/compare.
# Each round runs both programs once, the one that goes first changing every round; a run's
# figure is its summary's time per composition of formula_monoisotopic_mass. RUNS rounds
# (default 9), CPU the core (default 1), MIN_TIME each run's --benchmark_min_time (default 0.5).
# Prints both medians (with the fastest and slowest run) and the ratio after/before of the
# medians. Target: at most 1.05.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-9}
cpu=${CPU:-1}
min_time=${MIN_TIME:-0.5}
target=1.05

build_formula_mass_bench() {  # source directory, build directory
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPTX_TESTS=OFF -DPTX_BENCH=ON \
    >/dev/null
  cmake --build "$2" --target formula_mass_bench >/dev/null
}

if [ $# -eq 2 ]; then
  before_build=$1
  after_build=$2
elif [ $# -eq 0 ]; then
  rev=${BEFORE_REV:-085f675}
  before_tree=${BEFORE_TREE:-$(cd .. && pwd)/wt-before-$rev}
  if [ ! -d "$before_tree" ]; then
    git worktree add --detach "$before_tree" "$rev" >/dev/null
  fi
  echo "building $rev in $before_tree/build and this tree in build/compare"
  build_formula_mass_bench "$before_tree" "$before_tree/build"
  build_formula_mass_bench . build/compare
  before_build=$before_tree/build
  after_build=build/compare
else
  sed -n '2,12p' "$0" >&2
  exit 2
fi

before=$before_build/bin/formula_mass_bench
after=$after_build/bin/formula_mass_bench
for program in "$before" "$after"; do
  if [ ! -x "$program" ]; then
    echo "compare_formula_mass.sh: $program is missing" >&2
    exit 1
  fi
done

# One run's nanoseconds per composition.
figure() {
  taskset -c "$cpu" "$1" --benchmark_filter='^BM_FormulaMonoisotopicMass$' \
    --benchmark_min_time="$min_time" 2>/dev/null |
    awk '/^formula_monoisotopic_mass:/ { print $2 }'
}

before_figures=()
after_figures=()
for ((round = 1; round <= runs; round++)); do
  if ((round % 2 == 1)); then
    b=$(figure "$before")
    a=$(figure "$after")
  else
    a=$(figure "$after")
    b=$(figure "$before")
  fi
  if [ -z "$b" ] || [ -z "$a" ]; then
    echo "compare_formula_mass.sh: a run printed no figure (round $round)" >&2
    exit 1
  fi
  before_figures+=("$b")
  after_figures+=("$a")
  echo "round $round: before $b ns, after $a ns"
done

# The median, fastest and slowest of the figures given.
stats() {
  printf '%s\n' "$@" | sort -g |
    awk '{ v[NR] = $1 } END {
      m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%.2f %.2f %.2f\n", m, v[1], v[NR] }'
}
read -r bm bmin bmax <<<"$(stats "${before_figures[@]}")"
read -r am amin amax <<<"$(stats "${after_figures[@]}")"
echo
echo "before ($before): median $bm ns a composition (fastest $bmin, slowest $bmax)"
echo "after  ($after): median $am ns a composition (fastest $amin, slowest $amax)"
awk -v a="$am" -v b="$bm" -v t="$target" -v n="$runs" -v c="$cpu" 'BEGIN {
  r = a / b
  printf "ratio after/before %.3f (target at most %.2f: %s), %d rounds on core %d\n",
    r, t, r <= t ? "met" : "MISSED", n, c }'
