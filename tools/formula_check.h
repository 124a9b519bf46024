// Whether the library reads a formula whole and knows its elements: what mass refuses and
// check reports, decided by the library's own reading (formula_read_extent).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pxchem {

struct FormulaProblem {
  enum Kind { kNone, kReadInPart, kUndefinedElement, kCountOutOfRange, kSumOutOfRange };
  Kind kind = kNone;
  size_t stop = 0;      // kReadInPart: the characters read, so the index where reading stops
  std::string symbol;   // kUndefinedElement: the first symbol the table lacks; kCountOutOfRange
                        // and kSumOutOfRange: the symbol whose count (or sum) the weighing refuses
};

// Checks one formula of length bytes at text (NUL-terminated at text[length]; a NUL before it
// is a character where reading stops): read in part, then an undefined element, then a count the
// weighing refuses (count_problem). The element table must be loaded.
FormulaProblem check_formula(const char* text, size_t length);

// What the library's weighing refuses in the counts of a formula, found without weighing it (so
// without its fatal error, and without an element table): the first term read whose count is
// outside the 32-bit range (kCountOutOfRange), or whose symbol's counts so far sum outside it
// (kSumOutOfRange); kNone otherwise. Symbols are told apart as written.
FormulaProblem count_problem(const char* text);

// The symbols of the terms the library's weighing reads (formula_read_terms), in order: for a
// text it reads whole, every run of letters (A-Z, a-z) is one symbol ("CH4" names 'CH').
std::vector<std::string> formula_symbols(const std::string& text);

// What is wrong, for a message: "reading stops at position 3, at ','; only 'C2' is weighed",
// "names the element 'Xx', which the element table lacks", "the count of the element 'C' is
// outside the range of a 32-bit count" or "the sum of the counts of the element 'C' is outside
// the range of a 32-bit count". Positions count from 1.
std::string describe(const FormulaProblem& problem, const char* text);

}  // namespace pxchem
