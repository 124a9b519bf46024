// Checking formulas against the library's reading and element table.
#include "tools/formula_check.h"

#include <cstdio>

#include "chemconfig/element_table.h"
#include "common/fatal_error.h"
#include "common/text_conversion.h"
#include "formula/formula.h"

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

}  // namespace pxchem
