#!/usr/bin/env bash
# The ion series against OpenMS 2.6, in process, in one run, and spectrum annotation against
# reading the MGF alone:
#   b and y at 1+ and 2+ of 100,000 tryptic peptides (sequence read included): ion_series over a
#   built chemistry against TheoreticalSpectrumGenerator; target at most 0.03 of OpenMS's time;
#   the same with H2O and NH3 losses on both sides: target at most 0.1;
#   10,000 spectra of 200 peaks read and annotated by their peptides against reading the same
#   MGF file alone, one core: target at most 3.
# CPU time, median of RUNS runs of each pass (bench/ion_series_bench.cpp, bench/openms_ions.cpp).
#
# Usage: bench/ions_bench.sh [RUNS]      (default 5)
# Environment: PXCHEM_PARAMS as for bench/fragments_bench.sh (default bench/pxchem_params).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
runs=${1:-5}
PXCHEM_PARAMS=${PXCHEM_PARAMS:-$repo/bench/pxchem_params}
. bench/openms_bench_setup.sh
bench_setup ions
c++ -O2 -std=c++17 -o "$work/make_peptides" bench/make_peptides.cpp
bench_openms_program openms_ions
ions_build=$repo/build/bench-ions
cmake -S . -B "$ions_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPTX_TESTS=OFF -DPTX_BENCH=ON > /dev/null
cmake --build "$ions_build" --target ion_series_bench -j 2 > /dev/null

echo "== Inputs"
"$work/make_peptides" 100000 > "$work/peptides.txt"
wc -l "$work/peptides.txt"

echo "== ptxcommon ($runs runs a pass)"
taskset -c 0 "$ions_build/bin/ion_series_bench" "$PXCHEM_PARAMS" "$work/peptides.txt" \
  "$work/spectra.mgf" "$runs" | tee "$work/ptx.txt"
echo "== OpenMS ($runs runs a pass)"
taskset -c 0 "$work/openms_ions" "$work/peptides.txt" "$runs" | tee "$work/openms.txt"

echo "== Figures"
seconds() { grep -F "$2" "$1" | head -1 | sed 's/.*, \([0-9.]*\) s$/\1/'; }
ptx_plain=$(seconds "$work/ptx.txt" "ions b,y 1+,2+:")
ptx_losses=$(seconds "$work/ptx.txt" "ions b,y 1+,2+ with")
oms_plain=$(seconds "$work/openms.txt" "openms b,y 1+,2+:")
oms_losses=$(seconds "$work/openms.txt" "openms b,y 1+,2+ with")
awk -v a="$ptx_plain" -v b="$oms_plain" -v c="$ptx_losses" -v d="$oms_losses" 'BEGIN {
  printf "b, y at 1+, 2+: %.4f s against OpenMS %.4f s: %.4f (target <= 0.03)\n", a, b, a / b
  printf "with H2O, NH3: %.4f s against OpenMS %.4f s: %.4f (target <= 0.1)\n", c, d, c / d
}'
grep -F "annotation ratio" "$work/ptx.txt" | sed 's/$/ (target <= 3)/'
