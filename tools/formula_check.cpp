// Checking formulas against the library's reading and element table.
#include "tools/formula_check.h"

#include <cstring>

#include "chemconfig/element_table.h"
#include "formula/formula.h"
#include "tools/error_text.h"

namespace pxchem {

namespace {

// The letters of formula text: A-Z and a-z, as the default C locale's isalpha has them.
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

uint64_t ElementSymbols::key_of(const char* symbol, size_t n) {
  uint64_t key = 0;
  for (size_t i = 0; i < n; ++i) key |= static_cast<uint64_t>(static_cast<unsigned char>(symbol[i])) << (8 * i);
  return key;
}

ElementSymbols::ElementSymbols() {
  count_ = formula_elements.count > 0 ? formula_elements.count : 0;
  size_t size = 16;
  int bits = 4;
  while (size < 4 * static_cast<size_t>(count_)) {
    size *= 2;
    ++bits;
  }
  keys_.assign(size, 0);
  shift_ = 64 - bits;
  for (int i = 0; i < count_; ++i) {
    const char* symbol = formula_elements.symbols[i];
    if (symbol == nullptr || symbol[0] == '\0') continue;
    const size_t n = std::strlen(symbol);
    if (n > 8) {
      long_symbols_.insert(symbol);
      continue;
    }
    const uint64_t key = key_of(symbol, n);
    size_t s = slot_of(key);
    while (keys_[s] != 0 && keys_[s] != key) s = (s + 1) & (size - 1);
    keys_[s] = key;
  }
}

bool ElementSymbols::defined(const char* symbol, size_t n) const {
  if (n > 8) return long_symbols_.count(std::string(symbol, n)) != 0;
  const uint64_t key = key_of(symbol, n);
  for (size_t s = slot_of(key);; s = (s + 1) & (keys_.size() - 1)) {
    if (keys_[s] == key) return true;
    if (keys_[s] == 0) return false;
  }
}

FormulaProblem FormulaChecker::check(const char* text, size_t length) {
  FormulaProblem problem;
  const size_t read = formula_read_length(text);
  if (read < length) {
    problem.kind = FormulaProblem::kReadInPart;
    problem.stop = read;
    return problem;
  }
  // A formula read whole is terms of letters and counts between single spaces: every run of
  // letters in it is the symbol of a term, which the weighing looks up.
  const char* const end = text + length;
  for (const char* p = text; p < end;) {
    if (!is_letter(*p)) {
      ++p;
      continue;
    }
    const char* symbol = p;
    while (p < end && is_letter(*p)) ++p;
    const size_t n = static_cast<size_t>(p - symbol);
    if (!symbols_.defined(symbol, n)) {
      problem.kind = FormulaProblem::kUndefinedElement;
      problem.symbol.assign(symbol, n);
      return problem;
    }
  }
  return problem;
}

std::string describe(const FormulaProblem& problem, const char* text) {
  switch (problem.kind) {
    case FormulaProblem::kReadInPart:
      return "reading stops at position " + std::to_string(problem.stop + 1) + ", at " +
             describe_char(text[problem.stop]) + "; only '" + printable(text, problem.stop) +
             "' is weighed";
    case FormulaProblem::kUndefinedElement:
      return "names the element '" + printable(problem.symbol) +
             "', which the element table lacks";
    case FormulaProblem::kNone:
      break;
  }
  return "";
}

}  // namespace pxchem
