// Checking formulas against the library's reading and element table.
#include "tools/formula_check.h"

#include <cstdint>
#include <cstring>
#include <map>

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
  } else {
    problem = count_problem(text);
  }
  return problem;
}

FormulaProblem count_problem(const char* text) {
  struct Sums {
    std::map<std::string, int64_t> of;  // each symbol's counts so far
    FormulaProblem problem;
  } sums;
  formula_read_terms(
      text,
      [](const FormulaTerm& term, void* context) {
        Sums& s = *static_cast<Sums*>(context);
        if (s.problem.kind != FormulaProblem::kNone) return;
        std::string symbol(term.symbol, term.length);
        int64_t& sum = s.of[symbol];
        sum += term.count;
        if (term.count_out_of_range) {
          s.problem.kind = FormulaProblem::kCountOutOfRange;
        } else if (sum < INT32_MIN || sum > INT32_MAX) {
          s.problem.kind = FormulaProblem::kSumOutOfRange;
        } else {
          return;
        }
        s.problem.symbol = std::move(symbol);
      },
      &sums);
  return sums.problem;
}

std::vector<std::string> formula_symbols(const std::string& text) {
  std::vector<std::string> symbols;
  formula_read_terms(
      text.c_str(),
      [](const FormulaTerm& term, void* context) {
        static_cast<std::vector<std::string>*>(context)->emplace_back(term.symbol, term.length);
      },
      &symbols);
  return symbols;
}

std::string describe(const FormulaProblem& problem, const char* text) {
  switch (problem.kind) {
    case FormulaProblem::kReadInPart:
      return "reading stops at position " + std::to_string(problem.stop + 1) + ", at " +
             describe_char(text[problem.stop]) + "; only '" + printable_text(text, problem.stop) +
             "' is weighed";
    case FormulaProblem::kUndefinedElement:
      return "names the element '" + printable_text(problem.symbol) +
             "', which the element table lacks";
    case FormulaProblem::kCountOutOfRange:
      return "the count of the element '" + printable_text(problem.symbol) +
             "' is outside the range of a 32-bit count";
    case FormulaProblem::kSumOutOfRange:
      return "the sum of the counts of the element '" + printable_text(problem.symbol) +
             "' is outside the range of a 32-bit count";
    case FormulaProblem::kNone:
      break;
  }
  return "";
}

}  // namespace pxchem
