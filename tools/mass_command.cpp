// pxchem mass: formula masses, one "%.10f" line each, in input order.
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "chemconfig/element_table.h"
#include "formula/formula.h"
#include "tools/error_text.h"
#include "tools/formula_check.h"
#include "tools/input_hints.h"
#include "tools/input_source.h"
#include "tools/line_refusals.h"
#include "tools/options.h"
#include "tools/pxchem.h"
#include "tools/row_writer.h"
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

// The formula as the library reads it, each symbol once with its counts summed, in the order
// the symbols first appear ("C2 H4 C1" is "C3 H4"). The text is one the weighing reads whole.
std::string library_form(const char* text) {
  std::vector<std::pair<std::string, long long>> counts;
  formula_read_terms(
      text,
      [](const FormulaTerm& term, void* context) {
        auto& list = *static_cast<std::vector<std::pair<std::string, long long>>*>(context);
        const std::string symbol(term.symbol, term.length);
        for (auto& entry : list) {
          if (entry.first == symbol) {
            entry.second += term.count;
            return;
          }
        }
        list.emplace_back(symbol, term.count);
      },
      &counts);
  std::string form;
  for (const auto& [symbol, count] : counts) {
    if (!form.empty()) form += ' ';
    form += symbol + std::to_string(count);
  }
  return form;
}

// Checks and weighs every formula (one reading each), then prints the masses: a refused formula
// (also one whose count the library refuses, outside the 32-bit range) ends the command before
// anything is written, unless refusals keep going, when only the good lines' rows are printed. A text the library's grammar does not read whole with every symbol
// defined is read compactly ("C6H12O6", "CH4") when it has no space; when that refuses it too,
// the refusal is the grammar's, with its hint.
int weigh(const InputSource& input, bool average, RowFormat format, LineRefusals& refusals) {
  const std::vector<Line>& formulas = input.items();
  const bool forms_shown = format != RowFormat::kText;
  errno = 0;
  ensure_elements_loaded();
  const double* values = average ? formula_elements.average_mass : formula_elements.monoisotopic_mass;
  std::vector<double> masses(formulas.size());
  std::vector<std::string> forms(forms_shown ? formulas.size() : 0);
  std::vector<ElementEntry> table;
  std::vector<char> good(formulas.size(), 0);
  for (size_t i = 0; i < formulas.size(); ++i) {
    good[i] = refusals.passes([&] {
      const Line& f = formulas[i];
      const FormulaReading reading = formula_read_mass(f.text, values);
      const FormulaProblem problem = problem_of(reading, f);
      // A weighing beyond a double is refused, naming the element at fault.
      auto finite = [&](const char* text, double mass) {
        if (std::isfinite(mass)) return;
        input.refuse(i, describe_nonfinite_mass(text, values, average ? "average" : "monoisotopic"));
      };
      if (problem.kind == FormulaProblem::kNone) {
        finite(f.text, reading.mass);
        masses[i] = reading.mass;
        if (forms_shown) forms[i] = library_form(f.text);
        return;
      }
      if ((problem.kind == FormulaProblem::kReadInPart ||
           problem.kind == FormulaProblem::kUndefinedElement) &&
          std::memchr(f.text, ' ', f.length) == nullptr) {
        if (table.empty()) table = loaded_elements();
        const ptx::CompactFormula compact = ptx::read_compact_formula(f.text, f.length, table);
        if (compact.ok) {
          const FormulaReading weighed = formula_read_mass(compact.formula.c_str(), values);
          const Line line{const_cast<char*>(compact.formula.c_str()), compact.formula.size()};
          if (problem_of(weighed, line).kind == FormulaProblem::kNone) {
            finite(compact.formula.c_str(), weighed.mass);
            masses[i] = weighed.mass;
            if (forms_shown) forms[i] = compact.formula;
            return;
          }
        }
      }
      input.refuse(i, describe(problem, f.text) +
                          formula_hint(f.text, f.length, problem, loaded_elements()));
    });
  }
  Output out;
  RowWriter rows(out, format, {{"input", false}, {"formula", false}, {"mass"}}, false);
  for (size_t i = 0; i < formulas.size(); ++i) {
    if (!good[i]) continue;
    rows.text(formulas[i].text, formulas[i].length);
    rows.word(forms_shown ? forms[i] : std::string());  // the text form shows no formula
    rows.fixed(masses[i]);
    rows.end_row();
  }
  rows.finish();
  out.flush();
  return refusals.exit_status();
}

}  // namespace

int run_mass(const std::vector<std::string>& args) {
  const ParsedOptions options =
      parse_options(args, {{"--average", OptionKind::kFlag},
                           {"--tsv", OptionKind::kFlag},
                           {"--json", OptionKind::kFlag},
                           {"--keep-going", OptionKind::kFlag},
                           {"--file", OptionKind::kValue}});
  const bool average = options.has("--average");
  const RowFormat format = row_format(options, "mass");
  LineRefusals refusals(keep_going_option(options, "mass"));
  const InputSource input(options, "mass", InputKind::kFormulas);
  return weigh(input, average, format, refusals);
}

}  // namespace pxchem
