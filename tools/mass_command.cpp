// pxchem mass: formula masses, one "%.10f" line each, in input order.
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "chemconfig/element_table.h"
#include "formula/formula.h"
#include "tools/error_text.h"
#include "tools/formula_check.h"
#include "tools/input_hints.h"
#include "tools/input_lines.h"
#include "tools/options.h"
#include "tools/pxchem.h"
#include "tools/text_output.h"

namespace pxchem {

namespace {

// The problem check_formula finds, from the reading formula_read_mass has made.
FormulaProblem problem_of(const FormulaReading& r, const Line& f) {
  FormulaProblem problem;
  if (r.length < f.length) {
    problem.kind = FormulaProblem::kReadInPart;
    problem.stop = r.length;
  } else if (r.undefined_length != 0) {
    problem.kind = FormulaProblem::kUndefinedElement;
    problem.symbol.assign(f.text + r.undefined, r.undefined_length);
  } else if (r.out_of_range) {
    problem = count_problem(f.text);
  }
  return problem;
}

// Checks and weighs every formula (one reading each), then prints the masses: a refused formula
// (also one whose count the library refuses, outside the 32-bit range) ends the command before
// anything is written.
void weigh(const std::vector<Line>& formulas, bool average, bool from_file) {
  errno = 0;
  ensure_elements_loaded();
  const double* values = average ? formula_elements.average_mass : formula_elements.monoisotopic_mass;
  std::vector<double> masses(formulas.size());
  for (size_t i = 0; i < formulas.size(); ++i) {
    const Line& f = formulas[i];
    const FormulaReading reading = formula_read_mass(f.text, values);
    const FormulaProblem problem = problem_of(reading, f);
    if (problem.kind != FormulaProblem::kNone) {
      throw InputError((from_file ? "line " : "formula ") + std::to_string(i + 1) + ": '" +
                       printable_text(f.text, f.length) + "': " + describe(problem, f.text) +
                       formula_hint(f.text, f.length, problem, loaded_elements()));
    }
    if (!std::isfinite(reading.mass)) {
      throw InputError((from_file ? "line " : "formula ") + std::to_string(i + 1) + ": '" +
                       printable_text(f.text, f.length) + "': " +
                       describe_nonfinite_mass(f.text, values, average ? "average" : "monoisotopic"));
    }
    masses[i] = reading.mass;
  }
  Output out;
  for (const double m : masses) out.fixed10_line(m);
  out.flush();
}

}  // namespace

int run_mass(const std::vector<std::string>& args) {
  const ParsedOptions options =
      parse_options(args, {{"--average", OptionKind::kFlag}, {"--file", OptionKind::kValue}});
  const bool average = options.has("--average");
  const std::string* file = options.value("--file");
  if (file != nullptr) {
    if (!options.operands.empty()) throw UsageError("mass takes formulas or --file, not both");
    InputLines input(*file);
    weigh(input.lines(), average, true);
    return kExitOk;
  }
  if (options.operands.empty()) throw UsageError("mass needs a formula or --file");
  std::vector<Line> formulas;
  for (const std::string& operand : options.operands) {
    formulas.push_back(Line{const_cast<char*>(operand.c_str()), operand.size()});
  }
  weigh(formulas, average, false);
  return kExitOk;
}

}  // namespace pxchem
