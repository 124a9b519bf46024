// Whether the library reads a formula whole and knows its elements: what mass refuses and
// check reports, decided by the library's own reading (formula_read_length, parse_formula).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace pxchem {

// The symbols of the formula element list. The element table must be loaded.
class ElementSymbols {
 public:
  ElementSymbols();
  // Whether the n letters at symbol name an element.
  bool defined(const char* symbol, size_t n) const;
  int count() const { return count_; }

 private:
  // Symbols of up to 8 letters packed into a key (letters are never 0), in an open-addressed
  // table; longer ones in a set.
  static uint64_t key_of(const char* symbol, size_t n);
  size_t slot_of(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_); }
  std::vector<uint64_t> keys_;
  int shift_ = 64;
  std::unordered_set<std::string> long_symbols_;
  int count_ = 0;
};

struct FormulaProblem {
  enum Kind { kNone, kReadInPart, kUndefinedElement };
  Kind kind = kNone;
  size_t stop = 0;      // kReadInPart: the characters read, so the index where reading stops
  std::string symbol;   // kUndefinedElement: the first symbol the table lacks
};

// Checks one formula of length bytes at text (NUL-terminated at text[length]; a NUL before it
// is a character where reading stops).
class FormulaChecker {
 public:
  explicit FormulaChecker(const ElementSymbols& symbols) : symbols_(symbols) {}
  FormulaProblem check(const char* text, size_t length);

 private:
  const ElementSymbols& symbols_;
};

// What is wrong, for a message: "reading stops at position 3, at ','; only 'C2' is weighed" or
// "names the element 'Xx', which the element table lacks". Positions count from 1.
std::string describe(const FormulaProblem& problem, const char* text);

}  // namespace pxchem
