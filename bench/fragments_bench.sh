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
[ -f "$PXCHEM_PARAMS/pxconfig.xml" ] || { echo "no pxconfig.xml in $PXCHEM_PARAMS"; exit 1; }

scripts/setup.sh bench

build=$repo/build/bench
work=$build/fragments
mkdir -p "$work"

echo "== Building pxchem (Release), the generator and the OpenMS program"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPTX_TESTS=OFF -DPTX_BENCH=OFF > /dev/null
cmake --build "$build" --target pxchem -j 4 > /dev/null
pxchem=$build/bin/pxchem
c++ -O2 -std=c++17 -o "$work/make_peptides" bench/make_peptides.cpp
# Debian's OpenMS headers include <OpenMS/config.h>, which the package keeps under its build
# path; a folder of links gives it the name the headers use (as bench/pxchem_bench.sh does).
openms_config=$(find /usr/include/OpenMS/build -path '*/src/openms/config.h' -print -quit 2>/dev/null || true)
[ -n "$openms_config" ] || { echo "OpenMS's config.h not found (is libopenms-dev installed?)"; exit 1; }
mkdir -p "$work/openms-include/OpenMS"
ln -sf "$(dirname "$openms_config")"/*.h "$work/openms-include/OpenMS/"
qt5=/usr/include/$(gcc -print-multiarch)/qt5
[ "$work/openms_fragments" -nt bench/openms_fragments.cpp ] ||
  c++ -O2 -std=c++17 -fPIC -I"$work/openms-include" -I"$qt5" -I"$qt5/QtCore" \
    -o "$work/openms_fragments" bench/openms_fragments.cpp -lOpenMS -lQt5Core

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
