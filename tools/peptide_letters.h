// The letters a peptide may use after a selection: every letter of aaSymbols, and the letters
// the selection adds to the other residue lists only (the CNBr residue 'o', which the library
// puts in the two NoBZ lists), each with the letter whose record it weighs as.
#pragma once

#include <vector>

namespace pxchem {

struct PeptideLetter {
  char symbol;
  char source;     // the letter of the record it weighs as ('B' weighs as 'D')
  bool in_symbols; // in aaSymbols (the library's per-letter arrays hold its values)
};

// aaSymbols in order, then the letters of aaSymbolsNoBZ that aaSymbols lacks, in their order.
// The residue table must be built.
std::vector<PeptideLetter> peptide_letters();

}  // namespace pxchem
