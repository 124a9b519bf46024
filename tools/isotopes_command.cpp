// pxchem isotopes: the isotope pattern of each formula (or, with --peptide, of each sequence's
// composition under the selection, brackets included, from the peptide module), from the
// element table's own isotopes.
//
// Text: the header "input<TAB>peak<TAB>mass<TAB>abundance", then one line a listed peak, the
// input as given, the nucleon offset from the monoisotopic peak, "%.10f" and "%.10e". --json:
// an array of objects with those four fields. Every input is checked before anything is
// written, so a refused one ends the command with nothing printed.
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chemconfig/element_table.h"
#include "common/fatal_error.h"
#include "formula/formula.h"
#include "peptide/peptide.h"
#include "peptide/isotope_pattern.h"
#include "tools/decimal_digits.h"
#include "tools/error_text.h"
#include "tools/formula_check.h"
#include "tools/input_hints.h"
#include "tools/input_source.h"
#include "tools/line_refusals.h"
#include "tools/options.h"
#include "tools/page_memory.h"
#include "tools/pxchem.h"
#include "tools/row_writer.h"
#include "tools/selection_check.h"
#include "tools/text_output.h"

namespace pxchem {

namespace {

// A threshold below the normal doubles (1e-308, or 1e-400, which is 0) is still a number from 0
// to 1: strtod's ERANGE counts only when the value overflows.
double parse_threshold(const std::string& text) {
  errno = 0;
  char* end = nullptr;
  const double t = std::strtod(text.c_str(), &end);
  const bool overflow = errno == ERANGE && std::fabs(t) > 1.0;
  if (text.empty() || *end != '\0' || overflow || !(t >= 0.0 && t <= 1.0)) {
    throw UsageError("--threshold needs a number from 0 to 1 (a fraction of the whole), not '" +
                     printable_text(text) + "'");
  }
  return t;
}

// Why a pattern cannot be made, for a message.
std::string describe(const IsotopePattern& pattern, const std::vector<int>& counts) {
  const char* symbol = pattern.element >= 0 ? formula_elements.symbols[pattern.element] : "";
  const std::string element = "'" + printable_text(symbol) + "'";
  switch (pattern.error) {
    case IsotopeError::kNegativeCount:
      return "the count of " + element + " is " + std::to_string(pattern.count) +
             "; an isotope pattern needs counts of 0 or more";
    case IsotopeError::kNoAbundance:
      return "the isotopes of " + element + " have no abundance (they sum to 0)";
    case IsotopeError::kWideElement:
      return "the isotopes of " + element + " are more than " + std::to_string(kMaxIsotopeSpan) +
             " mass units apart";
    case IsotopeError::kOutOfRange: {
      if (pattern.element >= 0) {
        return "the abundances of " + element + " sum to more than a double holds";
      }
      std::string sums;
      for (int i = 0; i < formula_elements.count; ++i) {
        if (counts[static_cast<size_t>(i)] == 0) continue;
        double sum = 0.0;
        for (int j = 0; j < formula_elements.isotope_count[i]; ++j) {
          sum += formula_elements.isotope_abundance[i][j];
        }
        char text[64];
        std::snprintf(text, sizeof text, "%s%s %.6g^%d", sums.empty() ? "" : ", ",
                      printable_text(formula_elements.symbols[i]).c_str(), sum,
                      counts[static_cast<size_t>(i)]);
        sums += text;
      }
      return "the abundances sum to more or less than a double holds (the elements' sums to "
             "their counts: " + sums + ")";
    }
    case IsotopeError::kTooLarge:
      return "too large for an isotope pattern: its size (count x isotope span^2 summed over "
             "its elements) is " + std::to_string(pattern.work) + ", past the limit of " +
             std::to_string(kMaxIsotopeWork);
    case IsotopeError::kMassOutOfRange:
      if (pattern.element >= 0) {
        return "the isotope masses of " + element + " times its count are beyond a double";
      }
      return "the peaks' masses are beyond a double";
    default:
      return "no isotope pattern";
  }
}

// Whether tsv_field writes text as it is.
bool plain_field(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (c == '\t' || c == '\n' || c == '\r' || c == '\\') return false;
  }
  return true;
}

// The rows of one input's pattern: the input as given, the nucleon offset from the
// monoisotopic peak, its mass and abundance.
void write_pattern(RowWriter& rows, Output& out, bool json, const Line& item,
                   const IsotopePattern& pattern) {
  const size_t room = item.length + 1 + kMaxUnsignedText + 2 + kMaxFixedText + 1 +
                      kMaxScientificText + 1;
  if (!json && room <= out.capacity() && plain_field(item.text, item.length)) {
    // The --tsv rows (the text form's), written whole in place, as the row writer would write
    // them field by field: a benchmark's 100,000 formulas are a million rows, and the fields
    // one by one (with each formula's text copied into a string) cost a tenth of the time
    // (bench/isotopes_bench.sh).
    for (const IsotopePeak& peak : pattern.peaks) {
      char* at = out.room(room);
      std::memcpy(at, item.text, item.length);
      at += item.length;
      *at++ = '\t';
      if (peak.peak < 0) *at++ = '-';
      at = put_unsigned(at, peak.peak < 0 ? 0 - static_cast<uint64_t>(peak.peak)
                                          : static_cast<uint64_t>(peak.peak));
      *at++ = '\t';
      at = put_fixed10(at, peak.mass);
      *at++ = '\t';
      at = put_scientific10(at, peak.abundance);
      *at++ = '\n';
      out.commit(at);
    }
    return;
  }
  const std::string input = rows.encode_text(item.text, item.length);
  for (const IsotopePeak& peak : pattern.peaks) {
    rows.encoded(input);
    rows.integer(peak.peak);
    rows.fixed(peak.mass);
    rows.scientific(peak.abundance);
    rows.end_row();
  }
}

// The options of one run.
struct IsotopeOptions {
  bool peptides = false;
  double threshold = kDefaultIsotopeThreshold;
  bool json = false;
};

IsotopeOptions read_isotope_options(const ParsedOptions& options) {
  IsotopeOptions o;
  o.peptides = options.has("--peptide");
  if (!o.peptides) {
    for (const OptionSpec& spec : kSelectionOptions) {
      if (options.has(spec.name)) {
        throw UsageError(std::string("isotopes takes ") + spec.name + " only with --peptide");
      }
    }
  }
  const std::string* threshold_text = options.value("--threshold");
  if (threshold_text != nullptr) o.threshold = parse_threshold(*threshold_text);
  // The text form is the table --tsv names.
  o.json = row_format(options, "isotopes") == RowFormat::kJson;
  return o;
}

// The inputs of one run as the patterns read them: each input's element counts, and the mass
// its brackets add without a formula (a [+15.9949] delta has no isotopes of its own: it moves
// every peak).
class IsotopeInputs {
 public:
  IsotopeInputs(const InputSource& input, bool peptides)
      : input_(input), lines_(input.items()), peptides_(peptides),
        kept_start_(peptides ? 0 : lines_.size() + 1, 0) {
    if (!peptides_) {
      // Room for a peptide's five elements a formula, so that the list is seldom moved; its
      // pages are taken as it reaches them.
      kept_.reserve(lines_.size() * 5);
      advise_large_pages(kept_.data(), kept_.capacity() * sizeof(kept_[0]));
    }
  }

  // Refuses input i unless it can be read: a formula the library's grammar does not read whole
  // with every symbol defined is read compactly when it has no space, as mass reads it; the
  // refusal stays the grammar's otherwise. Then its counts must make a pattern. A formula's
  // counts are kept for read_counts.
  void check(size_t i, CIsotopePatternCalculator& calculator) {
    if (peptides_) {
      read_counts(i);
    } else {
      const Line& line = lines_[i];
      const FormulaProblem problem = check_formula(line.text, line.length);
      compact_.clear();
      if (problem.kind != FormulaProblem::kNone && !read_compactly(i, problem)) {
        input_.refuse(i, pxchem::describe(problem, line.text) +
                             formula_hint(line.text, line.length, problem, loaded_elements()));
      }
      int* list = formula_to_multiplier_list(compact_.empty() ? line.text : compact_.c_str());
      counts_.assign(list, list + formula_elements.count);
      checked_free(list, "pxchem isotopes");
    }
    const IsotopePattern check = calculator.check_counts(counts_.data());
    if (!check.ok()) input_.refuse(i, describe(check, counts_));
    if (!peptides_) {
      kept_start_[i] = kept_.size();
      for (int k = 0; k < static_cast<int>(counts_.size()); ++k) {
        if (counts_[static_cast<size_t>(k)] != 0) {
          kept_.emplace_back(k, counts_[static_cast<size_t>(k)]);
        }
      }
      kept_start_[i + 1] = kept_.size();
    }
  }

  // Input i's counts into counts() (a formula's as check kept them; a sequence is read again);
  // returns the mass its deltas add.
  double read_counts(size_t i) {
    const Line& line = lines_[i];
    if (!peptides_) {
      counts_.assign(static_cast<size_t>(formula_elements.count), 0);
      for (size_t k = kept_start_[i]; k < kept_start_[i + 1]; ++k) {
        counts_[static_cast<size_t>(kept_[k].first)] = kept_[k].second;
      }
      return 0.0;
    }
    const PeptideError error = read_peptide(line.text, line.length, &peptide_);
    if (!error.ok()) input_.refuse(i, error);
    const PeptideComposition composition = peptide_composition(peptide_);
    counts_.resize(composition.counts.size());
    for (size_t k = 0; k < counts_.size(); ++k) {
      if (composition.counts[k] > INT_MAX || composition.counts[k] < INT_MIN) {
        input_.refuse(i, "the count of '" + printable_text(formula_elements.symbols[k]) +
                             "' is " + std::to_string(composition.counts[k]) +
                             ", beyond what a pattern takes");
      }
      counts_[k] = static_cast<int>(composition.counts[k]);
    }
    return composition.delta_mono;
  }

  const int* counts() const { return counts_.data(); }
  const Peptide& peptide() const { return peptide_; }

 private:
  // Reads formula i compactly into compact_ (the library's form), when it has no space and the
  // grammar's problem is one the compact reading may answer.
  bool read_compactly(size_t i, const FormulaProblem& problem) {
    const Line& line = lines_[i];
    if ((problem.kind != FormulaProblem::kReadInPart &&
         problem.kind != FormulaProblem::kUndefinedElement) ||
        std::memchr(line.text, ' ', line.length) != nullptr) {
      return false;
    }
    if (!reader_) reader_ = std::make_unique<ptx::CompactFormulaReader>(loaded_elements());
    const ptx::CompactFormula read = reader_->read(line.text, line.length);
    if (!read.ok ||
        check_formula(read.formula.c_str(), read.formula.size()).kind != FormulaProblem::kNone) {
      return false;
    }
    compact_ = read.formula;
    return true;
  }

  const InputSource& input_;
  const std::vector<Line>& lines_;
  bool peptides_;
  std::string compact_;  // the formula being checked, read compactly, in the library's form
  std::unique_ptr<ptx::CompactFormulaReader> reader_;
  std::vector<int> counts_;
  // Each checked formula's counts, element and count where not 0: those of formula i are
  // kept_[kept_start_[i]] to kept_[kept_start_[i + 1]], about the memory of its text again.
  // Weighing them again from the text read them twice more per formula.
  std::vector<std::pair<int, int>> kept_;
  std::vector<size_t> kept_start_;
  Peptide peptide_;
};

// Writes the pattern of every good input, its counts read again rather than kept, so that a
// large file costs no more memory than its text.
void write_patterns(const std::vector<Line>& lines, const std::vector<char>& good,
                    IsotopeInputs& inputs, CIsotopePatternCalculator& calculator, bool json) {
  Output out;
  // The text form is the table --tsv names.
  RowWriter rows(out, json ? RowFormat::kJson : RowFormat::kTsv,
                 {{"input"}, {"peak"}, {"mass"}, {"abundance"}}, true, JsonLayout::kCompact);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!good[i]) continue;
    const double delta = inputs.read_counts(i);
    IsotopePattern pattern = calculator.pattern_of_counts(inputs.counts());
    if (delta != 0.0) {
      for (IsotopePeak& peak : pattern.peaks) peak.mass += delta;
    }
    write_pattern(rows, out, json, lines[i], pattern);
  }
  rows.finish();
  out.flush();
}

}  // namespace

int run_isotopes(const std::vector<std::string>& args) {
  const ParsedOptions options =
      parse_options(args, with_selection({{"--threshold", OptionKind::kValue},
                                          {"--json", OptionKind::kFlag},
                                          {"--tsv", OptionKind::kFlag},
                                          {"--peptide", OptionKind::kFlag},
                                          {"--keep-going", OptionKind::kFlag},
                                          {"--strict", OptionKind::kFlag},
                                          {"--file", OptionKind::kValue}}));
  const IsotopeOptions o = read_isotope_options(options);
  LineRefusals refusals(keep_going_option(options, "isotopes"));
  set_strict_warnings(options.has("--strict"));

  // The input first, so that an unreadable file is reported before the configuration loads.
  // Named in a refusal as mass and peptide name theirs.
  const InputSource input(options, o.peptides ? "isotopes --peptide" : "isotopes",
                          o.peptides ? InputKind::kSequences : InputKind::kFormulas);
  errno = 0;
  ptx::Plan plan;
  if (o.peptides) {
    plan = load_with_selection(selection_from(options));
  } else {
    ensure_elements_loaded();
  }

  // Every input checked before anything is written (with --keep-going a refused one is reported
  // and left out).
  const std::vector<Line>& lines = input.items();
  IsotopeInputs inputs(input, o.peptides);
  CIsotopePatternCalculator calculator(o.threshold);
  BracketWarnings brackets(plan);
  std::vector<char> good(lines.size(), 0);
  for (size_t i = 0; i < lines.size(); ++i) {
    good[i] = refusals.passes([&] { inputs.check(i, calculator); });
    if (good[i] && o.peptides) brackets.look_at(inputs.peptide(), InputPlace{&input, i});
  }
  brackets.print();
  refuse_strict_warnings();

  write_patterns(lines, good, inputs, calculator, o.json);
  return refusals.exit_status();
}

}  // namespace pxchem
