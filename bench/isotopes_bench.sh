#!/usr/bin/env bash
# pxchem isotopes against OpenMS 2.6's CoarseIsotopePatternGenerator, whole process against
# whole process, in one hyperfine run: the isotope patterns of 100,000 tryptic peptides'
# formulas (bench/make_peptide_formulas.cpp), pxchem listing the peaks of at least 1e-6 of the
# whole (its default) and OpenMS computing, for each formula, as many first peaks as pxchem
# lists for it (setMaxIsotope), both printing one line a peak. Target: pxchem at most 0.25 of
# OpenMS's time, and a goal of at most 0.1.
#
# Usage: bench/isotopes_bench.sh [RUNS]      (default 10 timed runs of each command)
# Environment:
#   PXCHEM_PARAMS  the parameters directory pxchem weighs with (default: bench/pxchem_params,
#                  real isotope data, lightest isotope first as OpenMS counts it)
#   FORMULAS       the number of formulas (default 100000)
# Installs hyperfine and OpenMS through scripts/setup.sh bench (as root) when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
runs=${1:-10}
PXCHEM_PARAMS=${PXCHEM_PARAMS:-$repo/bench/pxchem_params}
FORMULAS=${FORMULAS:-100000}
. bench/openms_bench_setup.sh
bench_setup isotopes
c++ -O2 -std=c++17 -o "$work/make_peptide_formulas" bench/make_peptide_formulas.cpp
bench_openms_program openms_isotopes

echo "== Inputs"
"$work/make_peptide_formulas" "$FORMULAS" > "$work/formulas.txt"
wc -l < "$work/formulas.txt"

# The same work: OpenMS computes for each formula as many peaks as pxchem lists for it.
"$pxchem" --params "$PXCHEM_PARAMS" isotopes --file "$work/formulas.txt" > "$work/pxchem.out"
awk -F'\t' 'NR > 1 { if ($2 == 0 && n) { print n; n = 0 } n++ } END { if (n) print n }' \
  "$work/pxchem.out" > "$work/peaks.txt"
paste "$work/formulas.txt" "$work/peaks.txt" > "$work/openms_input.txt"
"$work/openms_isotopes" "$work/openms_input.txt" > "$work/openms.out"
# How far the two agree on the first two peaks (their isotope data differ in the last digits).
paste <(tail -n +2 "$work/pxchem.out") "$work/openms.out" | awk -F'\t' '
  $2 <= 1 { dm = $3 - $7; if (dm < 0) dm = -dm; if (dm > mm) mm = dm
            da = ($4 - $8) / $8; if (da < 0) da = -da; if (da > ma) ma = da }
  { peaks++ }
  END { printf "%d peaks; first two peaks: largest mass difference %.2e Da, largest relative abundance difference %.2e\n", peaks, mm, ma }'

echo "== hyperfine ($runs runs each)"
hyperfine -N --warmup 2 --runs "$runs" --export-csv "$work/results.csv" \
  -n pxchem-isotopes "$pxchem --params $PXCHEM_PARAMS isotopes --file $work/formulas.txt" \
  -n openms-coarse "$work/openms_isotopes $work/openms_input.txt"

echo "== Figures (mean wall time)"
awk -F, -v n="$FORMULAS" '
  NR > 1 { t[$1] = $2 }
  END {
    printf "pxchem isotopes --file (%d formulas): %.4f s; OpenMS CoarseIsotopePatternGenerator: %.4f s; ratio %.3f (target <= 0.25, goal <= 0.1)\n",
           n, t["pxchem-isotopes"], t["openms-coarse"], t["pxchem-isotopes"] / t["openms-coarse"]
  }' "$work/results.csv"
