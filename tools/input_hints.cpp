// How a refused formula or sequence is written here.
#include "tools/input_hints.h"

#include "chemconfig/element_table.h"

namespace pxchem {

std::vector<ElementEntry> loaded_elements() {
  std::vector<ElementEntry> table;
  for (int i = 0; i < formula_elements.count; ++i) {
    const char* symbol = formula_elements.symbols[i];
    // A slot with a null symbol is skipped, so an entry's position here can be lower than its
    // index in formula_elements.
    if (symbol != nullptr) table.push_back({symbol, formula_elements.monoisotopic_mass[i]});
  }
  return table;
}

std::string residue_letter_hint(char letter) {
  // Only the range is tested, not the residue table: the caller must already know the letter is no
  // residue.
  if (letter < 'a' || letter > 'z') return "";
  return "; residues are upper case, and lower-case letters name modified residues under "
         "--variable";
}

}  // namespace pxchem
