// Writes the elemental formulas of N tryptic peptides, one a line ("C34 H53 N7 O15"): the
// peptides of make_peptides (the same generator, bench/peptide_generator.h, so the same N gives
// the same peptides), each the sum of its residues' compositions and H2 O1 for the terminal
// groups.
// Usage: make_peptide_formulas N > formulas.txt
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "peptide_generator.h"

int main(int argc, char** argv) {
  const long n = argc > 1 ? std::atol(argv[1]) : 100000;
  bench_peptides::Generator generator;
  std::vector<int> residues;
  for (long i = 0; i < n; ++i) {
    generator.next_peptide(&residues);
    int c = 0, h = 2, nn = 0, o = 1, s = 0;  // H2 O1: the terminal groups
    for (int r : residues) {
      const auto& residue = bench_peptides::kResidues[r];
      c += residue.c;
      h += residue.h;
      nn += residue.n;
      o += residue.o;
      s += residue.s;
    }
    if (s > 0) {
      std::printf("C%d H%d N%d O%d S%d\n", c, h, nn, o, s);
    } else {
      std::printf("C%d H%d N%d O%d\n", c, h, nn, o);
    }
  }
  return 0;
}
