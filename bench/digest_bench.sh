#!/usr/bin/env bash
# pxchem digest against OpenMS 2.6, whole process against whole process, in one hyperfine run:
# a generated proteome of 20,000 proteins (about 11 million residues, bench/make_proteome.cpp)
# digested with Trypsin and 2 missed cleavages, every peptide printed with its monoisotopic mass
#   pxchem digest --missed 2 --keep-met --fasta PROTEOME
#   ProteaseDigestion("Trypsin", 2 missed cleavages)::digest of each FASTAFile entry, every
#   peptide printed with AASequence::getMonoWeight (bench/openms_digest.cpp)
# (--keep-met: OpenMS's digest keeps the initiator methionine). Target: pxchem at most 0.1 of
# OpenMS's time.
#
# Usage: bench/digest_bench.sh [RUNS]      (default 3 timed runs of each command)
# Environment:
#   PXCHEM_PARAMS  the parameters directory pxchem weighs with (default: bench/pxchem_params)
# Installs hyperfine and OpenMS through scripts/setup.sh bench (as root) when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
runs=${1:-3}
PXCHEM_PARAMS=${PXCHEM_PARAMS:-$repo/bench/pxchem_params}
. bench/openms_bench_setup.sh
bench_setup digest
c++ -O2 -std=c++17 -o "$work/make_proteome" bench/make_proteome.cpp
bench_openms_program openms_digest

echo "== Inputs"
"$work/make_proteome" 20000 > "$work/proteome.fasta"
awk '/^>/ { n++; next } { r += length($0) } END { printf "%d proteins, %d residues\n", n, r }' \
  "$work/proteome.fasta"

# The same work: every peptide of both sides, compared as sorted lists of protein, sequence and
# mass.
command_pxchem="$pxchem --params $PXCHEM_PARAMS digest --missed 2 --keep-met --fasta $work/proteome.fasta"
command_openms="$work/openms_digest $work/proteome.fasta"
$command_pxchem | tail -n +2 | awk -F'\t' '{ print $1 "\t" $6 "\t" $8 }' | LC_ALL=C sort > "$work/pxchem.sorted"
$command_openms | LC_ALL=C sort > "$work/openms.sorted"
paste "$work/pxchem.sorted" "$work/openms.sorted" | awk -F'\t' '
  NF != 6 || $1 != $4 || $2 != $5 { bad++ }
  { d = $3 - $6; if (d < 0) d = -d; if (d > max) max = d; n++ }
  END { printf "peptides: %d lines, %d unpaired, largest mass difference %.2e Da\n", n, bad, max }'

echo "== hyperfine ($runs runs each)"
hyperfine -N --warmup 1 --runs "$runs" --export-csv "$work/results.csv" \
  --output=pipe \
  -n pxchem-digest "$command_pxchem" \
  -n openms-digest "$command_openms"

echo "== Figures (mean wall time)"
awk -F, '
  NR > 1 { t[$1] = $2 }
  END {
    printf "digest (20,000 proteins, Trypsin, 2 missed cleavages, masses): pxchem %.3f s; OpenMS: %.3f s; ratio %.3f (target <= 0.1)\n",
           t["pxchem-digest"], t["openms-digest"], t["pxchem-digest"] / t["openms-digest"]
  }' "$work/results.csv"
