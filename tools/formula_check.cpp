// Checking formulas against the library's reading and element table.
#include "tools/formula_check.h"

#include <cerrno>

#include "chemconfig/element_table.h"
#include "formula/formula.h"
#include "tools/error_text.h"

namespace pxchem {

ElementSymbols::ElementSymbols() {
  count_ = formula_elements.count > 0 ? formula_elements.count : 0;
  for (int i = 0; i < count_; ++i) {
    const char* symbol = formula_elements.symbols[i];
    if (symbol != nullptr) symbols_.insert(std::string_view(symbol));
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
  // Read whole: parse_formula gives the terms the weighing resolves (and empty symbols for
  // terms without letters, which resolve to nothing).
  const size_t room = length + 2;
  if (names_.size() < 2 * room) names_.resize(2 * room);
  if (term_symbols_.size() < room) {
    term_symbols_.resize(room);
    counts_.resize(room);
  }
  const int saved_errno = errno;
  int terms = 0;
  parse_formula(text, names_.data(), term_symbols_.data(), counts_.data(), &terms);
  errno = saved_errno;
  for (int i = 0; i < terms; ++i) {
    const std::string_view symbol(term_symbols_[static_cast<size_t>(i)]);
    if (!symbol.empty() && !symbols_.defined(symbol)) {
      problem.kind = FormulaProblem::kUndefinedElement;
      problem.symbol = std::string(symbol);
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
