// The letters a peptide may use after the selection.
#include <cstring>

#include "chemistry/chemistry_data.h"
#include "chemistry/state.h"
#include "peptide/peptide.h"
#include "residues/amino_acids.h"

using chemistry_state::st;

std::vector<PeptideLetter> peptide_letters() {
  std::vector<PeptideLetter> letters;
  const size_t n = st().aaSymbols != nullptr ? std::strlen(st().aaSymbols) : 0;
  for (size_t i = 0; i < n; ++i) letters.push_back({st().aaSymbols[i], st().aaSymbolSources[i], true});
  for (size_t i = 0; st().aaSymbolsNoBZ != nullptr && st().aaSymbolsNoBZ[i] != '\0'; ++i) {
    if (std::memchr(st().aaSymbols, st().aaSymbolsNoBZ[i], n) != nullptr) continue;
    letters.push_back({st().aaSymbolsNoBZ[i], st().aaSymbolSourcesNoBZ[i], false});
  }
  return letters;
}

std::vector<PeptideLetter> peptide_letters(const ptx::Chemistry& chemistry) {
  const ptx::ChemistryReading reading(chemistry);
  return peptide_letters();
}
