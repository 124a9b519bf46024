// Hints for input written as other tools take it: what pxchem adds to a refusal so that the
// user sees how to write it here. The formula hints are the library's (formula_hint), which
// its configuration lint gives too.
#pragma once

#include <string>
#include <vector>

#include "chemistry/formula_problem.h"
#include "tools/formula_check.h"

namespace pxchem {

using ptx::ElementEntry;
using ptx::formula_hint;

// The loaded element table's entries, in table order.
std::vector<ElementEntry> loaded_elements();

// The hint for a lower-case letter that is no residue of the table, starting with "; ", or ""
// for any other character.
std::string residue_letter_hint(char letter);

}  // namespace pxchem
