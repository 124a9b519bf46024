// What pxchem says about a modification selection before the library applies it. The library
// applies a selection by its own rules (names it never looks up, the gate, stacking, the rank
// letters); the tool knows what the user asked for, so it refuses a selection that cannot mean
// it and warns about one that may not.
#pragma once

#include <string>
#include <vector>

#include "tools/pxchem.h"

namespace pxchem {

// Checks the selection against the configuration document (read by the tool itself, as the
// library will read it). Throws InputError for a selection the library would not apply as
// asked: a --mode that differs from a known mode only in case, a name that no definition has
// as its id (or any name when the file has no modifications section), a --variable name while
// the gate keeps variable modifications out. Returns the warnings, each the text of one
// "pxchem: warning: TEXT" line. A file the tool cannot read is left to the library's load to
// report: then only the mode is checked.
std::vector<std::string> check_selection(const Selection& selection);

// The one of names nearest to name, for a "did you mean": one with the same letters in another
// case, else the first one or two edits away (a letter added, dropped, changed, or two
// neighbours swapped; one edit for a name of two or three letters); empty when none is near.
std::string near_name(const std::string& name, const std::vector<std::string>& names);

// Each warning as one line "pxchem: warning: TEXT" on standard error, flushed.
void print_warnings(const std::vector<std::string>& warnings);

}  // namespace pxchem
