#!/usr/bin/env python3
"""Writes chemistry/nuclides.cpp, the library's nuclide table, from a nuclides TSV.

    scripts/make_nuclides.py [TSV [OUT]]

TSV defaults to ../shared/reference/nuclides.tsv beside the repository, OUT to
chemistry/nuclides.cpp. The output is committed, so the build needs no Python.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def read_rows(path):
    header = None
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if header is None:
                header = fields
                continue
            row = dict(zip(header, fields))
            rows.append((row["symbol"], int(row["Z"]), int(row["A"]), row["mass"].strip(),
                         row["abundance"].strip()))
    # One order the lookups rely on: by atomic number, then nucleon number.
    rows.sort(key=lambda r: (r[1], r[2]))
    for symbol, _, _, mass, abundance in rows:
        float(mass), float(abundance)  # each must read as a number
        if not symbol.isalpha():
            raise SystemExit("bad symbol: " + symbol)
    return rows


def main():
    tsv = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "..", "shared", "reference",
                                                             "nuclides.tsv")
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "chemistry", "nuclides.cpp")
    rows = read_rows(tsv)
    elements = len({r[0] for r in rows})
    lines = [
        "// The nuclide table: %d nuclides of %d elements, by atomic number, then nucleon number." %
        (len(rows), elements),
        "// Written by scripts/make_nuclides.py from nuclides.tsv, the element table of OpenMS 2.6",
        "// (Debian openms-common, CHEMISTRY/Elements.xml) from IUPAC/NIST data, whose masses agree",
        "// with AME2016 to about 1e-6 u; an abundance of 0 is a nuclide listed without natural",
        "// abundance. Generated: edit the script or its input, not this file.",
        '#include "chemistry/nuclides.h"',
        "",
        "namespace ptx {",
        "",
        "const Nuclide kNuclides[] = {",
    ]
    for symbol, z, a, mass, abundance in rows:
        lines.append('    {"%s", %d, %d, %s, %s},' % (symbol, z, a, mass, abundance))
    lines += [
        "};",
        "",
        "const size_t kNuclideCount = sizeof kNuclides / sizeof kNuclides[0];",
        "",
        "}  // namespace ptx",
        "",
    ]
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
