// Whether the library reads a formula whole and knows its elements: what mass refuses and
// check reports, decided by the library's own reading (formula_read_length, parse_formula).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace pxchem {

// The symbols of the formula element list. The element table must be loaded.
class ElementSymbols {
 public:
  ElementSymbols();
  bool defined(std::string_view symbol) const { return symbols_.count(symbol) != 0; }
  int count() const { return count_; }

 private:
  std::unordered_set<std::string_view> symbols_;
  int count_ = 0;
};

struct FormulaProblem {
  enum Kind { kNone, kReadInPart, kUndefinedElement };
  Kind kind = kNone;
  size_t stop = 0;      // kReadInPart: the characters read, so the index where reading stops
  std::string symbol;   // kUndefinedElement: the first symbol the table lacks
};

// Checks one formula of length bytes at text (NUL-terminated at text[length]; a NUL before it
// is a character where reading stops). Reuses its own scratch between calls.
class FormulaChecker {
 public:
  explicit FormulaChecker(const ElementSymbols& symbols) : symbols_(symbols) {}
  FormulaProblem check(const char* text, size_t length);

 private:
  const ElementSymbols& symbols_;
  std::vector<char> names_;
  std::vector<char*> term_symbols_;
  std::vector<int> counts_;
};

// What is wrong, for a message: "reading stops at position 3, at ','; only 'C2' is weighed" or
// "names the element 'Xx', which the element table lacks". Positions count from 1.
std::string describe(const FormulaProblem& problem, const char* text);

}  // namespace pxchem
