// Writes N tryptic peptides, one a line: 6 to 30 residues drawn with their natural frequencies,
// ending in K or R (bench/peptide_generator.h). Deterministic: the same N gives the same file.
// Usage: make_peptides N > peptides.txt
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "peptide_generator.h"

int main(int argc, char** argv) {
  const long n = argc > 1 ? std::atol(argv[1]) : 1000000;
  bench_peptides::Generator generator;
  std::vector<int> residues;
  std::string line;
  for (long i = 0; i < n; ++i) {
    generator.next_peptide(&residues);
    line.clear();
    for (int r : residues) line += bench_peptides::kResidues[r].letter;
    line += '\n';
    std::fputs(line.c_str(), stdout);
  }
  return 0;
}
