// Writes the elemental formulas of N tryptic peptides, one a line ("C34 H53 N7 O15"): the
// peptides of make_peptides (the same generator and seed, so the same N gives the same
// peptides), each the sum of its residues' compositions and H2 O1 for the terminal groups.
// Usage: make_peptide_formulas N > formulas.txt
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

uint64_t state = 0x7E7714E5u;
uint64_t next() {  // splitmix64, as make_peptides
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Residues by frequency (per mille, as make_peptides) with their compositions C H N O S.
const struct {
  char residue;
  int weight;
  int c, h, n, o, s;
} kResidues[] = {
    {'A', 83, 3, 5, 1, 1, 0},  {'C', 14, 3, 5, 1, 1, 1},   {'D', 55, 4, 5, 1, 3, 0},
    {'E', 68, 5, 7, 1, 3, 0},  {'F', 39, 9, 9, 1, 1, 0},   {'G', 71, 2, 3, 1, 1, 0},
    {'H', 23, 6, 7, 3, 1, 0},  {'I', 59, 6, 11, 1, 1, 0},  {'K', 20, 6, 12, 2, 1, 0},
    {'L', 97, 6, 11, 1, 1, 0}, {'M', 24, 5, 9, 1, 1, 1},   {'N', 41, 4, 6, 2, 2, 0},
    {'P', 47, 5, 7, 1, 1, 0},  {'Q', 39, 5, 8, 2, 2, 0},   {'R', 20, 6, 12, 4, 1, 0},
    {'S', 66, 3, 5, 1, 2, 0},  {'T', 53, 4, 7, 1, 2, 0},   {'V', 69, 5, 9, 1, 1, 0},
    {'W', 11, 11, 10, 2, 1, 0}, {'Y', 29, 9, 9, 1, 2, 0}};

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

}  // namespace

int main(int argc, char** argv) {
  const long n = argc > 1 ? std::atol(argv[1]) : 100000;
  for (long i = 0; i < n; ++i) {
    const int length = 6 + static_cast<int>(next() % 25);
    int c = 0, h = 2, nn = 0, o = 1, s = 0;  // H2 O1: the terminal groups
    auto add = [&](int r) {
      c += kResidues[r].c;
      h += kResidues[r].h;
      nn += kResidues[r].n;
      o += kResidues[r].o;
      s += kResidues[r].s;
    };
    for (int k = 0; k < length - 1; ++k) add(residue());
    add((next() & 1) != 0 ? 8 : 14);  // K or R
    if (s > 0) {
      std::printf("C%d H%d N%d O%d S%d\n", c, h, nn, o, s);
    } else {
      std::printf("C%d H%d N%d O%d\n", c, h, nn, o);
    }
  }
  return 0;
}
