// The proteins of the digestion benchmarks (make_proteome, candidate_bench): 100 to 1,000
// residues each (about 550 on average), drawn with the residue frequencies of UniProtKB/
// Swiss-Prot, each starting with M. Deterministic: one generator gives the same proteins in the
// same order every time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace bench_proteome {

// Residues by frequency in proteins (per mille).
struct Residue {
  char letter;
  int weight;
};
inline constexpr Residue kResidues[] = {
    {'A', 83}, {'R', 55}, {'N', 41}, {'D', 55}, {'C', 14}, {'Q', 39}, {'E', 67},
    {'G', 71}, {'H', 23}, {'I', 59}, {'L', 97}, {'K', 58}, {'M', 24}, {'F', 39},
    {'P', 47}, {'S', 66}, {'T', 53}, {'W', 11}, {'Y', 29}, {'V', 69}};

class Generator {
 public:
  // The next protein's accession ("B00001") and residues.
  void next_protein(std::string* accession, std::string* sequence) {
    char name[16];
    std::snprintf(name, sizeof name, "B%05u", ++count_ % 100000u);
    *accession = name;
    sequence->assign(1, 'M');
    const uint64_t length = 100 + next() % 901;
    for (uint64_t k = 1; k < length; ++k) *sequence += residue();
  }

 private:
  uint64_t next() {  // splitmix64
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  char residue() {
    int total = 0;
    for (const Residue& r : kResidues) total += r.weight;
    int pick = static_cast<int>(next() % static_cast<uint64_t>(total));
    for (const Residue& r : kResidues) {
      if (pick < r.weight) return r.letter;
      pick -= r.weight;
    }
    return 'A';
  }
  uint64_t state_ = 0x5EED5EED5EEDull;
  unsigned count_ = 0;
};

}  // namespace bench_proteome
