// Hints for input written as other tools take it: what pxchem adds to a refusal so that the
// user sees how to write it here.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/formula_check.h"

namespace pxchem {

// An element of the table as the hints need it: its symbol and monoisotopic mass.
struct ElementEntry {
  std::string symbol;
  double mass;
};

// The loaded element table's entries, in table order.
std::vector<ElementEntry> loaded_elements();

// The hint for a formula the library refuses, starting with "; ", or "" when none applies:
// terms written together ("C6H12O6", or "CH4", whose 'CH' the table lacks: "; terms are
// separated by spaces: 'C6 H12 O6'"),
// or a term that starts with a digit ("13C6": an isotope has its own symbol in the element
// table, and the table's symbols for that element's isotopes, such as Cx, are listed).
std::string formula_hint(const char* text, size_t length, const FormulaProblem& problem,
                         const std::vector<ElementEntry>& table);

// The hint for a lower-case letter that is no residue of the table, starting with "; ", or ""
// for any other character.
std::string residue_letter_hint(char letter);

}  // namespace pxchem
