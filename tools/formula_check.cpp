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
  // One reading tells all three, as the weighing reads the text.
  const FormulaReading r = formula_read_mass(text, formula_elements.monoisotopic_mass);
  if (r.length < length) {
    problem.kind = FormulaProblem::kReadInPart;
    problem.stop = r.length;
  } else if (r.undefined_length != 0) {
    // Read whole: every symbol of the text was read, and this one is not in the table.
    problem.kind = FormulaProblem::kUndefinedElement;
    problem.symbol.assign(text + r.undefined, r.undefined_length);
  } else if (r.out_of_range) {
    problem = count_problem(text);
    // The weighing's sums are by element; a table that defines one symbol twice can make them
    // leave the range where no symbol's sum as written does. Refused all the same.
    if (problem.kind == FormulaProblem::kNone) problem.kind = FormulaProblem::kSumOutOfRange;
  }
  return problem;
}

}  // namespace pxchem
