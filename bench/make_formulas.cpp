// Writes N Unimod-style elemental compositions, one a line, in the library's formula text
// ("H-2 C3 N1 O1 S1"): hydrogen first, then carbon, nitrogen, oxygen and the rarer elements, with
// negative counts where a modification removes atoms. Deterministic: the same N gives the same
// file. Usage: make_formulas N > formulas.txt
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

uint64_t state = 0x5EED2026u;
uint64_t next() {  // splitmix64
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
int between(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo + 1)); }
bool chance(int percent) { return between(1, 100) <= percent; }

struct Element {
  const char* symbol;
  int percent;  // how often a composition names it
  int lo, hi;   // its count range
};
const Element kElements[] = {
    {"H", 95, -6, 60}, {"C", 85, -3, 40}, {"N", 55, -2, 10}, {"O", 80, -4, 20},
    {"S", 15, 1, 3},   {"P", 10, 1, 2},   {"Na", 3, 1, 2},   {"K", 2, 1, 2},
    {"Cl", 2, 1, 3},   {"Br", 2, 1, 2},   {"I", 2, 1, 4},    {"F", 3, 1, 6},
    {"Se", 2, 1, 1},   {"Fe", 2, 1, 1},   {"Cu", 1, 1, 1},   {"Zn", 1, 1, 1},
    {"Ca", 1, 1, 1},   {"Mg", 1, 1, 1},   {"Hg", 1, 1, 1},
};

}  // namespace

int main(int argc, char** argv) {
  const long n = argc > 1 ? std::atol(argv[1]) : 300000;
  for (long i = 0; i < n; ++i) {
    int terms = 0;
    for (const Element& e : kElements) {
      if (!chance(e.percent)) continue;
      int count = between(e.lo, e.hi);
      if (count == 0) count = 1;
      std::printf(terms++ == 0 ? "%s%d" : " %s%d", e.symbol, count);
    }
    if (terms == 0) std::printf("H1");
    std::putchar('\n');
  }
  return 0;
}
