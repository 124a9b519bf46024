// pxchem mass: formula masses, one "%.10f" line each, in input order.
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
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
#include "tools/page_memory.h"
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

// Compactly written formulas ("C6H12O6"), read once with the library's compact reading and,
// where that gives the very sum the weighing of its library form gives, weighed straight from
// the reading's counts: the weighing adds count x value over the elements in table order, and
// so does this. That holds when every symbol of the table reads, as "Symbol1", as one element
// of its own and every value is finite; otherwise (or for a sum beyond a double) the library
// form is written and weighed by the library, which also names a non-finite mass's element.
class CompactWeighing {
 public:
  explicit CompactWeighing(const double* values) : values_(values) {
    std::vector<ElementEntry> table = loaded_elements();
    std::vector<double> position(static_cast<size_t>(formula_elements.count));
    for (size_t j = 0; j < position.size(); ++j) {
      position[j] = static_cast<double>(j);
      if (!std::isfinite(values[j])) direct_ = false;
    }
    std::vector<char> taken(position.size(), 0);
    for (const ElementEntry& e : table) {
      // The element the library reads the symbol as: weighed over the positions, its mass is
      // its position.
      const std::string one = e.symbol + "1";
      const FormulaReading r = formula_read_mass(one.c_str(), position.data());
      const bool read = r.length == one.size() && r.undefined_length == 0 && !r.out_of_range &&
                        r.mass >= 0.0 && r.mass < static_cast<double>(taken.size());
      const size_t j = read ? static_cast<size_t>(r.mass) : 0;
      if (!read || taken[j]) direct_ = false;
      if (read) taken[j] = 1;
      element_.push_back(static_cast<int>(j));
    }
    reader_ = std::make_unique<ptx::CompactFormulaReader>(table);
  }

  // Reads text compactly; on success *mass is its weighing and, when form is given, *form the
  // library's form of it. False when the compact reading or the library refuses it. A mass that
  // is not finite comes from the library's weighing of last_form().
  //
  // With several_only, only a reading of two or more terms as written is weighed (false
  // otherwise). Over a table of letter symbols such a text is one the library's grammar cannot
  // read whole with its symbols defined, so it need not be tried first: without a space the
  // grammar reads one term, a run of letters and its count, and were that run a symbol of the
  // table, the compact reading, longest symbol first, would have read it as one term too.
  bool weigh(const char* text, size_t length, double* mass, std::string* form,
             bool several_only = false) {
    size_t stop = 0;
    size_t written = 0;
    if (several_only && !reader_->letter_symbols()) return false;
    if (!reader_->read_terms(text, length, &terms_, &stop, &written)) return false;
    if (several_only && written < 2) return false;
    if (form != nullptr) *form = reader_->form(terms_);
    if (direct_) {
      // The counts in table order, sorted in place (a formula has few elements); each element
      // appears once, as the symbols are distinct.
      by_element_.resize(terms_.size());
      for (size_t k = 0; k < terms_.size(); ++k) {
        const std::pair<int, int32_t> next(element_[terms_[k].entry], terms_[k].count);
        size_t at = k;
        while (at > 0 && by_element_[at - 1].first > next.first) {
          by_element_[at] = by_element_[at - 1];
          --at;
        }
        by_element_[at] = next;
      }
      double sum = 0.0;
      for (const auto& [j, count] : by_element_) sum += static_cast<double>(count) * values_[j];
      if (std::isfinite(sum)) {
        *mass = sum;
        return true;
      }
    }
    library_form_ = form != nullptr ? *form : reader_->form(terms_);
    const FormulaReading weighed = formula_read_mass(library_form_.c_str(), values_);
    const Line line{const_cast<char*>(library_form_.c_str()), library_form_.size()};
    if (problem_of(weighed, line).kind != FormulaProblem::kNone) return false;
    *mass = weighed.mass;
    return true;
  }

  // The library form of the last formula the library weighed.
  const std::string& last_form() const { return library_form_; }

 private:
  const double* values_;
  bool direct_ = true;
  std::vector<int> element_;  // by table entry, the element's position
  std::unique_ptr<ptx::CompactFormulaReader> reader_;
  std::vector<ptx::CompactFormulaReader::Term> terms_;
  std::vector<std::pair<int, int32_t>> by_element_;
  std::string library_form_;
};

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
  std::vector<double> masses = populated_vector<double>(formulas.size());
  std::vector<std::string> forms(forms_shown ? formulas.size() : 0);
  std::unique_ptr<CompactWeighing> compact;  // made for the first compact formula
  std::vector<char> good(formulas.size(), 0);
  for (size_t i = 0; i < formulas.size(); ++i) {
    good[i] = refusals.passes([&] {
      const Line& f = formulas[i];
      // A weighing beyond a double is refused, naming the element at fault.
      auto finite = [&](const char* text, double mass) {
        if (std::isfinite(mass)) return;
        input.refuse(i, describe_nonfinite_mass(text, values, average ? "average" : "monoisotopic"));
      };
      // A formula written compactly in several terms, as most without a space are, is read so
      // at once; the grammar's reading is tried first for the others.
      const bool spaced = std::memchr(f.text, ' ', f.length) != nullptr;
      if (!spaced && f.length > 1) {
        if (!compact) compact = std::make_unique<CompactWeighing>(values);
        double mass = 0.0;
        if (compact->weigh(f.text, f.length, &mass, forms_shown ? &forms[i] : nullptr, true)) {
          finite(compact->last_form().c_str(), mass);
          masses[i] = mass;
          return;
        }
      }
      const FormulaReading reading = formula_read_mass(f.text, values);
      const FormulaProblem problem = problem_of(reading, f);
      if (problem.kind == FormulaProblem::kNone) {
        finite(f.text, reading.mass);
        masses[i] = reading.mass;
        if (forms_shown) forms[i] = library_form(f.text);
        return;
      }
      if ((problem.kind == FormulaProblem::kReadInPart ||
           problem.kind == FormulaProblem::kUndefinedElement) &&
          !spaced) {
        if (!compact) compact = std::make_unique<CompactWeighing>(values);
        double mass = 0.0;
        if (compact->weigh(f.text, f.length, &mass, forms_shown ? &forms[i] : nullptr)) {
          finite(compact->last_form().c_str(), mass);
          masses[i] = mass;
          return;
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
