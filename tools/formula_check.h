// Whether the library reads a formula whole and knows its elements: what mass refuses, decided
// by the library's own reading (formula_read_extent) and described in the library's words.
#pragma once

#include <cstddef>
#include <string>

#include "chemistry/formula_problem.h"

namespace pxchem {

using ptx::count_problem;
using ptx::describe;
using ptx::formula_symbols;
using ptx::FormulaProblem;

// Checks one formula of length bytes at text (NUL-terminated at text[length]; a NUL before it
// is a character where reading stops): read in part, then an undefined element, then a count the
// weighing refuses (count_problem). The element table must be loaded.
FormulaProblem check_formula(const char* text, size_t length);

// Why a weighing of text (read whole, every count in range) over values came out infinite or
// NaN, naming the element the library finds at fault (formula_nonfinite_element): "its
// monoisotopic mass is beyond a double: the element table's 'C' weighs 1e+308 an atom (2 in the
// formula)". kind names the mass ("monoisotopic", "average"). The element table must be loaded.
std::string describe_nonfinite_mass(const char* text, const double* values, const char* kind);

}  // namespace pxchem
