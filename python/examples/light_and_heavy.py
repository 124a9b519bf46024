#!/usr/bin/env python3
"""A worked example: the light and 15N-labelled forms of a few tryptic peptides, side by side.

    python3 light_and_heavy.py [PARAMS_DIR]

Prints each peptide's [M+2H]2+ in both chemistries and the shift, the y ions of the first one,
and the isotope envelope of its labelled form; a sequence the library refuses is reported with
where it is at fault, and the others go on.
"""
import sys

import ptxcommon as ptx

params = sys.argv[1] if len(sys.argv) > 1 else None
cfg = ptx.Configuration(params)
light = ptx.Chemistry(cfg, fixed=["Carbamidomethyl"])
heavy = ptx.Chemistry(cfg, fixed=["Label:15N (metabolic)", "Carbamidomethyl"])

peptides = ["LVNELTEFAK", "PEPTIDECK", "YICDNQDTISSK", "PEP?K"]
mz_light, refused = light.mzs(peptides, charge=2, errors="nan")
mz_heavy, _ = heavy.mzs(peptides, charge=2, errors="nan")
print("peptide\t[M+2H]2+\t15N\tshift")
for sequence, a, b in zip(peptides, mz_light, mz_heavy):
    print(f"{sequence}\t{a:.4f}\t{b:.4f}\t{b - a:+.4f}")
for index, error in refused:
    print(f"refused {peptides[index]!r}: {error.message} (at {error.offset})")

print("\ny ions of LVNELTEFAK, 1+")
for ion in light.fragments("LVNELTEFAK", ions="y", charges=1):
    print(f"{ion.ion}\t{ion.mz:.4f}")

print("\nisotope envelope of 15N LVNELTEFAK (above 1%)")
for peak in heavy.isotopes(peptide="LVNELTEFAK", threshold=0.01):
    print(f"+{peak.peak}\t{peak.mass:.4f}\t{peak.abundance:.4f}")
