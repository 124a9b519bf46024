// Whether the library reads a formula whole and knows its elements: what mass refuses, decided
// by the library's own reading (formula_read_mass) and described in the library's words.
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
// weighing refuses (named by count_problem, which is asked only when the reading found one). The
// element table must be loaded.
FormulaProblem check_formula(const char* text, size_t length);

// describe_nonfinite_mass: the library's description of a weighing beyond a double.
using ptx::describe_nonfinite_mass;

}  // namespace pxchem
