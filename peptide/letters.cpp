// The letters a peptide may use after the selection.
#include <cstring>

#include "chemistry/chemistry_data.h"
#include "chemistry/state.h"
#include "peptide/peptide.h"
#include "residues/amino_acids.h"

using chemistry_state::st;

// Builds the list in two passes. With aaSymbols "ACm" and aaSymbolsNoBZ "ACo", A, C and m come
// first with in_symbols true, then o alone with false.
std::vector<PeptideLetter> peptide_letters() {
  chemistry_state::ChemistryState& s = st();
  std::vector<PeptideLetter> letters;
  const size_t n = s.aaSymbols != nullptr ? std::strlen(s.aaSymbols) : 0;
  for (size_t i = 0; i < n; ++i) letters.push_back({s.aaSymbols[i], s.aaSymbolSources[i], true});
  for (size_t i = 0; s.aaSymbolsNoBZ != nullptr && s.aaSymbolsNoBZ[i] != '\0'; ++i) {
    // A letter already taken from aaSymbols keeps that first entry and its source.
    if (std::memchr(s.aaSymbols, s.aaSymbolsNoBZ[i], n) != nullptr) continue;
    letters.push_back({s.aaSymbolsNoBZ[i], s.aaSymbolSourcesNoBZ[i], false});
  }
  return letters;
}

std::vector<PeptideLetter> peptide_letters(const ptx::Chemistry& chemistry) {
  // Must precede the call, which finds its tables through st().
  const ptx::ChemistryReading reading(chemistry);
  return peptide_letters();
}
