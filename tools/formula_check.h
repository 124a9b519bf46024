// Whether the library reads a formula whole and knows its elements: what mass refuses and
// check reports, decided by the library's own reading (formula_read_extent).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pxchem {

struct FormulaProblem {
  enum Kind { kNone, kReadInPart, kUndefinedElement };
  Kind kind = kNone;
  size_t stop = 0;      // kReadInPart: the characters read, so the index where reading stops
  std::string symbol;   // kUndefinedElement: the first symbol the table lacks
};

// Checks one formula of length bytes at text (NUL-terminated at text[length]; a NUL before it
// is a character where reading stops). The element table must be loaded.
FormulaProblem check_formula(const char* text, size_t length);

// The symbols of a formula text in order, as the library reads a text it reads whole: every
// run of letters (A-Z, a-z) is one symbol ("CH4" names 'CH').
std::vector<std::string> formula_symbols(const std::string& text);

// What is wrong, for a message: "reading stops at position 3, at ','; only 'C2' is weighed" or
// "names the element 'Xx', which the element table lacks". Positions count from 1.
std::string describe(const FormulaProblem& problem, const char* text);

}  // namespace pxchem
