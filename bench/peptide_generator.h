// The tryptic peptides of the benchmark inputs (make_peptides, make_peptide_formulas): 6 to 30
// residues drawn with their natural frequencies, ending in K or R. Deterministic: one
// generator gives the same peptides in the same order every time.
#pragma once

#include <cstdint>
#include <vector>

namespace bench_peptides {

// Residues by frequency in proteins (per mille), K and R left to the C-terminus mostly, with
// their compositions C H N O S.
struct Residue {
  char letter;
  int weight;
  int c, h, n, o, s;
};
inline constexpr Residue kResidues[] = {
    {'A', 83, 3, 5, 1, 1, 0},  {'C', 14, 3, 5, 1, 1, 1},   {'D', 55, 4, 5, 1, 3, 0},
    {'E', 68, 5, 7, 1, 3, 0},  {'F', 39, 9, 9, 1, 1, 0},   {'G', 71, 2, 3, 1, 1, 0},
    {'H', 23, 6, 7, 3, 1, 0},  {'I', 59, 6, 11, 1, 1, 0},  {'K', 20, 6, 12, 2, 1, 0},
    {'L', 97, 6, 11, 1, 1, 0}, {'M', 24, 5, 9, 1, 1, 1},   {'N', 41, 4, 6, 2, 2, 0},
    {'P', 47, 5, 7, 1, 1, 0},  {'Q', 39, 5, 8, 2, 2, 0},   {'R', 20, 6, 12, 4, 1, 0},
    {'S', 66, 3, 5, 1, 2, 0},  {'T', 53, 4, 7, 1, 2, 0},   {'V', 69, 5, 9, 1, 1, 0},
    {'W', 11, 11, 10, 2, 1, 0}, {'Y', 29, 9, 9, 1, 2, 0}};
constexpr int kLysine = 8, kArginine = 14;

class Generator {
 public:
  // The residues (indexes into kResidues) of the next peptide, into *residues.
  void next_peptide(std::vector<int>* residues) {
    residues->clear();
    const int length = 6 + static_cast<int>(next() % 25);
    for (int k = 0; k < length - 1; ++k) residues->push_back(residue());
    residues->push_back((next() & 1) != 0 ? kLysine : kArginine);
  }

 private:
  uint64_t next() {  // splitmix64
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  int residue() {
    int total = 0;
    for (const auto& r : kResidues) total += r.weight;
    int pick = static_cast<int>(next() % static_cast<uint64_t>(total));
    for (int i = 0; i < 20; ++i) {
      if (pick < kResidues[i].weight) return i;
      pick -= kResidues[i].weight;
    }
    return 0;
  }

  uint64_t state_ = 0x7E7714E5u;
};

}  // namespace bench_peptides
