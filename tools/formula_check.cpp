// Checking formulas against the library's reading and element table.
#include "tools/formula_check.h"

#include <cstring>

#include "formula/formula.h"
#include "tools/error_text.h"

namespace pxchem {

FormulaProblem check_formula(const char* text, size_t length) {
  FormulaProblem problem;
  size_t undefined = 0, undefined_length = 0;
  const size_t read = formula_read_extent(text, &undefined, &undefined_length);
  if (read < length) {
    problem.kind = FormulaProblem::kReadInPart;
    problem.stop = read;
  } else if (undefined_length != 0) {
    // Read whole: every symbol of the text was read, and this one is not in the table.
    problem.kind = FormulaProblem::kUndefinedElement;
    problem.symbol.assign(text + undefined, undefined_length);
  }
  return problem;
}

std::vector<std::string> formula_symbols(const std::string& text) {
  auto is_letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  std::vector<std::string> symbols;
  for (size_t i = 0; i < text.size();) {
    if (!is_letter(text[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && is_letter(text[end])) ++end;
    symbols.push_back(text.substr(i, end - i));
    i = end;
  }
  return symbols;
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
