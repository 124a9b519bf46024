// The letters a peptide may use after the selection.
#include <cstring>

#include "peptide/peptide.h"
#include "residues/amino_acids.h"

std::vector<PeptideLetter> peptide_letters() {
  std::vector<PeptideLetter> letters;
  const size_t n = aaSymbols != nullptr ? std::strlen(aaSymbols) : 0;
  for (size_t i = 0; i < n; ++i) letters.push_back({aaSymbols[i], aaSymbolSources[i], true});
  for (size_t i = 0; aaSymbolsNoBZ != nullptr && aaSymbolsNoBZ[i] != '\0'; ++i) {
    if (std::memchr(aaSymbols, aaSymbolsNoBZ[i], n) != nullptr) continue;
    letters.push_back({aaSymbolsNoBZ[i], aaSymbolSourcesNoBZ[i], false});
  }
  return letters;
}
