/*
 * Merges two global letter lists into one vector, taking from the second just the letters the
 * first lacks.
 */
#include "tools/peptide_letters.h"

#include <cstring>

#include "residues/amino_acids.h"

namespace pxchem {

std::vector<PeptideLetter> peptide_letters() {
  std::vector<PeptideLetter> letters;
  const size_t n = aaSymbols != nullptr ? std::strlen(aaSymbols) : 0;
  // Symbol and source share an index, so aaSymbolSources must be at least as long as aaSymbols.
  for (size_t i = 0; i < n; ++i) letters.push_back({aaSymbols[i], aaSymbolSources[i], true});
  const size_t m = aaSymbolsNoBZ != nullptr ? std::strlen(aaSymbolsNoBZ) : 0;
  for (size_t i = 0; i < m; ++i) {
    const char s = aaSymbolsNoBZ[i];
    if (s == '\0' || std::memchr(aaSymbols, s, n) != nullptr) continue;
    letters.push_back({s, aaSymbolSourcesNoBZ[i], false});
  }
  return letters;
}

}  // namespace pxchem
