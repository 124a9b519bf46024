// Checking formulas against the library's reading and element table.
#include "tools/formula_check.h"

#include <cstring>

#include "formula/formula.h"
#include "tools/error_text.h"

namespace pxchem {

namespace {

// The letters of formula text: A-Z and a-z, as the default C locale's isalpha has them.
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

FormulaProblem check_formula(const char* text, size_t length) {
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
    if (!formula_symbol_defined(symbol, n)) {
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
