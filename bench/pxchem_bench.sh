#!/usr/bin/env bash
# pxchem against OpenMS 2.6 and against the I/O floor, whole process against whole process, in
# one hyperfine run:
#   pxchem mass --file over 300,000 Unimod-style formulas   vs  the floor (iofloor.cpp, -O2) on
#                                                               the same file, and
#                                                               EmpiricalFormula(text).getMonoWeight()
#   the same formulas written compactly (C6H12O6)           vs  the floor on that file
#   pxchem peptide --file over 1,000,000 tryptic peptides   vs  the floor on the peptides,
#                                                               beside AASequence::getMonoWeight()
# Targets: mass at most 1.3 times the floor and at most 0.1 of OpenMS's time, on the compact
# formulas at most 1.5 times the floor; peptide at most 1.5 times the floor.
#
# Usage: bench/pxchem_bench.sh [RUNS]      (default 10 timed runs of each command)
# Environment:
#   IOFLOOR_DIR    where iofloor.cpp is (default: ../shared/bench beside the repository)
#   PXCHEM_PARAMS  the parameters directory pxchem weighs with (default: bench/pxchem_params,
#                  the elements of the formulas and the twenty residues with real isotope data)
# Installs hyperfine and OpenMS through scripts/setup.sh bench (as root) when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
runs=${1:-10}
IOFLOOR_DIR=${IOFLOOR_DIR:-$repo/../shared/bench}
PXCHEM_PARAMS=${PXCHEM_PARAMS:-$repo/bench/pxchem_params}
[ -f "$IOFLOOR_DIR/iofloor.cpp" ] || { echo "no iofloor.cpp in $IOFLOOR_DIR (set IOFLOOR_DIR)"; exit 1; }
[ -f "$PXCHEM_PARAMS/pxconfig.xml" ] || { echo "no pxconfig.xml in $PXCHEM_PARAMS"; exit 1; }

scripts/setup.sh bench

build=$repo/build/bench-pxchem
work=$build/pxchem
mkdir -p "$work"

echo "== Building pxchem (Release), the generators, the floor and the OpenMS programs"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPTX_TESTS=OFF -DPTX_BENCH=OFF > /dev/null
cmake --build "$build" --target pxchem -j "$(nproc)" > /dev/null
pxchem=$build/bin/pxchem
c++ -O2 -std=c++17 -o "$work/make_formulas" bench/make_formulas.cpp
c++ -O2 -std=c++17 -o "$work/make_peptides" bench/make_peptides.cpp
c++ -O2 -std=c++17 -o "$work/iofloor" "$IOFLOOR_DIR/iofloor.cpp"
# Debian's OpenMS headers include <OpenMS/config.h>, which the package keeps under its build
# path; a folder of links gives it the name the headers use.
openms_config=$(find /usr/include/OpenMS/build -path '*/src/openms/config.h' -print -quit 2>/dev/null || true)
[ -n "$openms_config" ] || { echo "OpenMS's config.h not found (is libopenms-dev installed?)"; exit 1; }
mkdir -p "$work/openms-include/OpenMS"
ln -sf "$(dirname "$openms_config")"/*.h "$work/openms-include/OpenMS/"
qt5=/usr/include/$(gcc -print-multiarch)/qt5
openms_flags=(-O2 -std=c++17 -fPIC -I"$work/openms-include" -I"$qt5" -I"$qt5/QtCore")
for p in openms_formula_mass openms_peptide_mass; do
  [ "$work/$p" -nt "bench/$p.cpp" ] ||
    c++ "${openms_flags[@]}" -o "$work/$p" "bench/$p.cpp" -lOpenMS -lQt5Core
done

echo "== Inputs"
"$work/make_formulas" 300000 > "$work/formulas.txt"
sed 's/ //g' "$work/formulas.txt" > "$work/compact.txt"
"$work/make_peptides" 1000000 > "$work/peptides.txt"
wc -l "$work/formulas.txt" "$work/peptides.txt"

# The same work: both weigh every line, and agree on the masses.
compare() {
  paste "$1" "$2" | awk -v what="$3" '
    { d = $1 - $2; if (d < 0) d = -d; if (d > max) max = d; n++ }
    END { printf "%s: %d lines, largest difference %.2e Da\n", what, n, max }'
}
"$pxchem" --params "$PXCHEM_PARAMS" mass --file "$work/formulas.txt" > "$work/pxchem_mass.out"
"$work/openms_formula_mass" "$work/formulas.txt" > "$work/openms_mass.out"
compare "$work/pxchem_mass.out" "$work/openms_mass.out" "formulas, pxchem vs OpenMS"
"$pxchem" --params "$PXCHEM_PARAMS" mass --file "$work/compact.txt" |
  cmp -s - "$work/pxchem_mass.out" ||
  { echo "pxchem weighs the compact formulas otherwise than the spaced ones"; exit 1; }
echo "compact formulas: the same masses, bit for bit, as the spaced ones"
"$pxchem" --params "$PXCHEM_PARAMS" peptide --file "$work/peptides.txt" > "$work/pxchem_peptide.out"
"$work/openms_peptide_mass" "$work/peptides.txt" > "$work/openms_peptide.out"
compare "$work/pxchem_peptide.out" "$work/openms_peptide.out" "peptides, pxchem vs OpenMS"

echo "== hyperfine ($runs runs each)"
hyperfine -N --warmup 2 --runs "$runs" --export-csv "$work/results.csv" \
  -n pxchem-mass "$pxchem --params $PXCHEM_PARAMS mass --file $work/formulas.txt" \
  -n iofloor-mass "$work/iofloor $work/formulas.txt" \
  -n pxchem-compact "$pxchem --params $PXCHEM_PARAMS mass --file $work/compact.txt" \
  -n iofloor-compact "$work/iofloor $work/compact.txt" \
  -n openms-formula "$work/openms_formula_mass $work/formulas.txt" \
  -n pxchem-peptide "$pxchem --params $PXCHEM_PARAMS peptide --file $work/peptides.txt" \
  -n iofloor "$work/iofloor $work/peptides.txt" \
  -n openms-peptide "$work/openms_peptide_mass $work/peptides.txt"

echo "== Figures (mean wall time)"
awk -F, '
  NR > 1 { t[$1] = $2 }
  END {
    printf "pxchem mass --file (300,000 formulas): %.4f s; floor: %.4f s; ratio %.2f (target <= 1.3)\n",
           t["pxchem-mass"], t["iofloor-mass"], t["pxchem-mass"] / t["iofloor-mass"]
    printf "pxchem mass --file (the same written compactly): %.4f s; floor: %.4f s; ratio %.2f (target <= 1.5)\n",
           t["pxchem-compact"], t["iofloor-compact"], t["pxchem-compact"] / t["iofloor-compact"]
    printf "pxchem mass --file against OpenMS: %.4f s; ratio %.3f (target <= 0.1)\n",
           t["openms-formula"], t["pxchem-mass"] / t["openms-formula"]
    printf "pxchem peptide --file (1,000,000 peptides): %.4f s; floor: %.4f s; ratio %.3f (target <= 1.5)\n",
           t["pxchem-peptide"], t["iofloor"], t["pxchem-peptide"] / t["iofloor"]
    printf "OpenMS AASequence on the same peptides: %.4f s (%.1f times pxchem)\n",
           t["openms-peptide"], t["openms-peptide"] / t["pxchem-peptide"]
  }' "$work/results.csv"
