// Internal to the library: combine_formulas without the process-wide result buffer, for code
// that reads a built chemistry from several threads at once.
#pragma once

#include <string>

// combine_formulas(a, b) as a text of its own; fails as combine_formulas does.
std::string combine_formula_text(const char* a, const char* b);
