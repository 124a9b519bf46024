#!/usr/bin/env python3
"""The Python module's speed, in one run (targets: chem.masses at most 0.06 of the plain-Python
function's time; fragments_batch at most 1.5 times the C++ loop).

    bench/python_bench.py [BUILD_DIR] [N]      (default build/release, N = 1,000,000)

Over N tryptic peptides from bench/peptide_generator.h (bench/make_peptides, built here), the
list built before any timing, over the shipped configuration:
  - chem.masses(peptides) against the function labs write, water + sum(table[c] for c in s)
    over a dict of residue masses, and against a loop of chem.mass calls;
  - chem.fragments_batch(b and y, 1+ and 2+) of the first 100,000 against the same work as a
    C++ loop over the ptx API (python_fragments_floor), single-threaded.
Each figure is the fastest of REPS runs (environment, default 3). The plain function's masses
are checked against the module's (they differ in the last bits: the sum's order is not the
library's), and the module's batch against its single calls, bit for bit.
"""
import os
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
repo = os.path.dirname(here)
build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(repo, "build", "release"))
n = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
reps = int(os.environ.get("REPS", "3"))
params = os.path.join(repo, "msparams_ptx")
sys.path.insert(0, os.path.join(build, "python"))

import numpy as np  # noqa: E402

import ptxcommon as ptx  # noqa: E402


def fastest(fn):
    best = float("inf")
    for _ in range(reps):
        start = time.perf_counter()
        fn()
        best = min(best, time.perf_counter() - start)
    return best


with tempfile.TemporaryDirectory() as work:
    maker = os.path.join(work, "make_peptides")
    subprocess.run(["c++", "-O2", "-std=c++17", "-o", maker, os.path.join(here, "make_peptides.cpp")],
                   check=True)
    listing = os.path.join(work, "peptides.txt")
    with open(listing, "w") as out:
        subprocess.run([maker, str(n)], stdout=out, check=True)
    fragments_listing = os.path.join(work, "peptides_100k.txt")
    with open(listing) as f:
        peptides = f.read().split()
    with open(fragments_listing, "w") as out:
        out.write("\n".join(peptides[:100_000]) + "\n")

    chem = ptx.Chemistry(ptx.Configuration(params))
    table = {r.letter: r.mono for r in chem.residues()}
    water = chem.mass("G") - table["G"]

    def plain(s):
        return water + sum(table[c] for c in s)

    masses = chem.masses(peptides)
    assert np.allclose(masses[:10000], [plain(s) for s in peptides[:10000]], rtol=1e-12, atol=0)
    assert masses[:10000].tobytes() == np.array([chem.mass(s) for s in peptides[:10000]]).tobytes()

    t_plain = fastest(lambda: [plain(s) for s in peptides])
    t_batch = fastest(lambda: chem.masses(peptides))
    t_loop = fastest(lambda: [chem.mass(s) for s in peptides])

    few = peptides[:100_000]
    rows = chem.fragments_batch(few, ions="by", charges=(1, 2))
    t_frag = fastest(lambda: chem.fragments_batch(few, ions="by", charges=(1, 2)))
    floor = subprocess.run([os.path.join(build, "bin", "python_fragments_floor"), params,
                            fragments_listing, str(max(reps, 3))], capture_output=True, text=True,
                           check=True).stdout.split()
    t_floor, floor_rows = float(floor[0]), int(floor[1])
    assert floor_rows == len(rows), (floor_rows, len(rows))

load = os.getloadavg()
print(f"load {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}; {n:,} peptides, fastest of {reps}")
print(f"plain Python        {t_plain:8.3f} s  {t_plain / n * 1e9:7.1f} ns a peptide")
print(f"chem.mass loop      {t_loop:8.3f} s  {t_loop / n * 1e9:7.1f} ns a peptide  "
      f"({t_loop / t_plain:.3f} of plain Python)")
print(f"chem.masses         {t_batch:8.3f} s  {t_batch / n * 1e9:7.1f} ns a peptide  "
      f"({t_batch / t_plain:.4f} of plain Python, target 0.06: {'met' if t_batch / t_plain <= 0.06 else 'not met'})")
print(f"fragments_batch     {t_frag:8.3f} s  {len(rows):,} rows of {len(few):,} peptides")
print(f"C++ fragment loop   {t_floor:8.3f} s  ratio {t_frag / t_floor:.3f} "
      f"(target 1.5: {'met' if t_frag / t_floor <= 1.5 else 'not met'})")
