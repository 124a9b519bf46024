// Writes N tryptic peptides, one a line: 6 to 30 residues drawn with their natural frequencies,
// ending in K or R. Deterministic: the same N gives the same file.
// Usage: make_peptides N > peptides.txt
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

uint64_t state = 0x7E7714E5u;
uint64_t next() {  // splitmix64
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Residues by frequency in proteins (per mille), K and R left to the C-terminus mostly.
const struct {
  char residue;
  int weight;
} kResidues[] = {{'A', 83}, {'C', 14}, {'D', 55}, {'E', 68}, {'F', 39}, {'G', 71}, {'H', 23},
                 {'I', 59}, {'K', 20}, {'L', 97}, {'M', 24}, {'N', 41}, {'P', 47}, {'Q', 39},
                 {'R', 20}, {'S', 66}, {'T', 53}, {'V', 69}, {'W', 11}, {'Y', 29}};

char residue() {
  int total = 0;
  for (const auto& r : kResidues) total += r.weight;
  int pick = static_cast<int>(next() % static_cast<uint64_t>(total));
  for (const auto& r : kResidues) {
    if (pick < r.weight) return r.residue;
    pick -= r.weight;
  }
  return 'A';
}

}  // namespace

int main(int argc, char** argv) {
  const long n = argc > 1 ? std::atol(argv[1]) : 1000000;
  std::string line;
  for (long i = 0; i < n; ++i) {
    const int length = 6 + static_cast<int>(next() % 25);
    line.clear();
    for (int k = 0; k < length - 1; ++k) line += residue();
    line += (next() & 1) != 0 ? 'K' : 'R';
    line += '\n';
    std::fputs(line.c_str(), stdout);
  }
  return 0;
}
