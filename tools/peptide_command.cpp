// pxchem peptide: peptide masses (or m/z) after the selection, one "%.10f" line per sequence.
//
// The residue masses are taken from the library once, per letter a peptide may use (aaSymbols
// and the letters the selection adds, each through its source letter's composition), with the
// terminal groups in force; a peptide is then a sum: the N-terminal group, the residues in
// sequence order, the C-terminal group.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/settings.h"
#include "formula/formula.h"
#include "residues/amino_acids.h"
#include "tools/error_text.h"
#include "tools/input_hints.h"
#include "tools/input_lines.h"
#include "tools/options.h"
#include "tools/peptide_letters.h"
#include "tools/pxchem.h"
#include "tools/text_output.h"

namespace pxchem {

namespace {

constexpr double kProtonMass = 1.007276466621;

struct ResidueMasses {
  double mass[256] = {};
  bool known[256] = {};
  double n_term = 0.0;
  double c_term = 0.0;
};

ResidueMasses residue_masses(bool average) {
  ResidueMasses table;
  double (*const weigh)(const char*) = average ? formula_average_mass : formula_monoisotopic_mass;
  for (const PeptideLetter& letter : peptide_letters()) {
    const unsigned char s = static_cast<unsigned char>(letter.symbol);
    table.mass[s] = weigh(get_aa_composition(letter.source));
    table.known[s] = true;
  }
  table.n_term = weigh(get_n_term_formula());
  table.c_term = weigh(get_c_term_formula());
  return table;
}

int parse_charge(const std::string& text) {
  errno = 0;
  char* end = nullptr;
  const long z = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || z < 1 || z > 1000000) {
    throw UsageError("--charge needs a whole number of at least 1, not '" + printable(text) + "'");
  }
  return static_cast<int>(z);
}

}  // namespace

int run_peptide(const std::vector<std::string>& args) {
  const ParsedOptions options =
      parse_options(args, with_selection({{"--average", OptionKind::kFlag},
                                          {"--charge", OptionKind::kValue},
                                          {"--file", OptionKind::kValue}}));
  const std::string* file = options.value("--file");
  if (file != nullptr && !options.operands.empty()) {
    throw UsageError("peptide takes sequences or --file, not both");
  }
  if (file == nullptr && options.operands.empty()) {
    throw UsageError("peptide needs a sequence or --file");
  }
  const std::string* charge_text = options.value("--charge");
  const int charge = charge_text != nullptr ? parse_charge(*charge_text) : 0;

  // The input first, so that an unreadable file is reported before the configuration loads.
  std::vector<Line> sequences;
  std::unique_ptr<InputLines> input;
  if (file != nullptr) {
    input = std::make_unique<InputLines>(*file);
    sequences = input->lines();
  } else {
    for (const std::string& operand : options.operands) {
      sequences.push_back(Line{const_cast<char*>(operand.c_str()), operand.size()});
    }
  }

  load_with_selection(selection_from(options));
  const ResidueMasses table = residue_masses(options.has("--average"));

  // Every sequence weighed before anything is written: a refused one ends the command first.
  std::vector<double> masses(sequences.size());
  for (size_t i = 0; i < sequences.size(); ++i) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(sequences[i].text);
    const size_t n = sequences[i].length;
    double m = table.n_term;
    for (size_t k = 0; k < n; ++k) {
      if (!table.known[p[k]]) {
        const std::string where = file != nullptr
                                      ? "line " + std::to_string(i + 1)
                                      : "sequence '" + printable(sequences[i].text, n) + "'";
        throw InputError(where + ": position " + std::to_string(k + 1) + ": " +
                         describe_char(static_cast<char>(p[k])) +
                         " is not a residue symbol (aaSymbols: " + aaSymbols + ")" +
                         residue_letter_hint(static_cast<char>(p[k])));
      }
      m += table.mass[p[k]];
    }
    if (n == 0) {
      throw InputError((file != nullptr ? "line " + std::to_string(i + 1) : std::string("sequence ''")) +
                       ": empty sequence");
    }
    m += table.c_term;
    masses[i] = charge > 0 ? (m + charge * kProtonMass) / charge : m;
  }

  Output out;
  for (double m : masses) out.fixed10_line(m);
  out.flush();
  return kExitOk;
}

}  // namespace pxchem
