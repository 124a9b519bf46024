#!/usr/bin/env bash
# pxchem fragments against OpenMS 2.6, whole process against whole process, in one hyperfine
# run: the b and y ions at 1+ and 2+ of 100,000 tryptic peptides, one m/z a line, on both sides
#   pxchem fragments --ions b,y --charge 1,2 --file PEPTIDES
#   TheoreticalSpectrumGenerator::getSpectrum(spectrum, AASequence::fromString(seq), 1, 2),
#   every peak printed (bench/openms_fragments.cpp)
# Target: pxchem at most 0.1 of OpenMS's time.
#
# Usage: bench/fragments_bench.sh [RUNS]      (default 5 timed runs of each command)
# Environment:
#   PXCHEM_PARAMS  the parameters directory pxchem weighs with (default: bench/pxchem_params,
#                  real isotope data, lightest isotope first as OpenMS counts it)
# Installs hyperfine and OpenMS through scripts/setup.sh bench (as root) when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
runs=${1:-5}
PXCHEM_PARAMS=${PXCHEM_PARAMS:-$repo/bench/pxchem_params}
. bench/openms_bench_setup.sh
bench_setup fragments
c++ -O2 -std=c++17 -o "$work/make_peptides" bench/make_peptides.cpp
bench_openms_program openms_fragments

echo "== Inputs"
"$work/make_peptides" 100000 > "$work/peptides.txt"
wc -l "$work/peptides.txt"

# The same work: every ion of both sides, compared as sorted lists of m/z (OpenMS orders a
# spectrum by m/z, pxchem by ion).
command_pxchem="$pxchem --params $PXCHEM_PARAMS fragments --ions b,y --charge 1,2 --file $work/peptides.txt"
command_openms="$work/openms_fragments $work/peptides.txt"
$command_pxchem 2> /dev/null | tail -n +2 | cut -f4 | LC_ALL=C sort -n > "$work/pxchem.sorted"
$command_openms | LC_ALL=C sort -n > "$work/openms.sorted"
paste "$work/pxchem.sorted" "$work/openms.sorted" | awk '
  NF != 2 { bad++ }
  { d = $1 - $2; if (d < 0) d = -d; if (d > max) max = d; n++ }
  END { printf "ions: %d lines, %d unpaired, largest difference %.2e Th\n", n, bad, max }'

echo "== hyperfine ($runs runs each)"
hyperfine -N --warmup 1 --runs "$runs" --export-csv "$work/results.csv" \
  -n pxchem-fragments "$command_pxchem" \
  -n openms-fragments "$command_openms"

echo "== Figures (mean wall time)"
awk -F, '
  NR > 1 { t[$1] = $2 }
  END {
    printf "pxchem fragments (b, y at 1+, 2+ of 100,000 peptides): %.4f s; OpenMS: %.4f s; ratio %.3f (target <= 0.1)\n",
           t["pxchem-fragments"], t["openms-fragments"], t["pxchem-fragments"] / t["openms-fragments"]
  }' "$work/results.csv"
# CPU time (user + system), the whole process: hyperfine's columns 5 and 6.
awk -F, '
  NR > 1 { c[$1] = $5 + $6 }
  END {
    printf "CPU time: pxchem fragments %.4f s; OpenMS: %.4f s; ratio %.3f (target <= 0.1)\n",
           c["pxchem-fragments"], c["openms-fragments"], c["pxchem-fragments"] / c["openms-fragments"]
  }' "$work/results.csv"
