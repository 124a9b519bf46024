// Reading a sequence: residue letters with bracketed modifications, into masses per residue
// and per terminal group.
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "chemistry/chemistry_data.h"
#include "chemistry/state.h"
#include "formula/formula.h"
#include "peptide/chemistry.h"
#include "peptide/peptide.h"
#include "residues/amino_acids.h"

using chemistry_state::st;

namespace {

std::string describe_byte(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (c == ' ') return "a space";
  if (c == '\t') return "a tab";
  if (c == '\0') return "a NUL byte";
  if (u >= 0x20 && u < 0x7f) return std::string("'") + c + "'";
  char hex[16];
  std::snprintf(hex, sizeof hex, "byte 0x%02X", u);
  return hex;
}

// The bracket starting at text[open] ('['): its closing ']' (brackets inside balance), or
// length when it has none.
size_t bracket_end(const char* text, size_t length, size_t open) {
  int depth = 0;
  for (size_t i = open; i < length; ++i) {
    if (text[i] == '[') ++depth;
    if (text[i] == ']' && --depth == 0) return i;
  }
  return length;
}

// A signed mass delta ("+15.9949", "-18.0106", "+1e-3"): false unless the whole text is one
// finite number after its sign.
bool read_delta(const char* text, size_t length, double* value) {
  if (length < 2 || (text[0] != '+' && text[0] != '-')) return false;
  const char first = text[1];
  if (!(first >= '0' && first <= '9') && first != '.') return false;
  double v = 0.0;
  const auto result = std::from_chars(text + 1, text + length, v, std::chars_format::general);
  if (result.ec != std::errc() || result.ptr != text + length || !std::isfinite(v)) return false;
  *value = text[0] == '-' ? -v : v;
  return true;
}

// What the brackets of one residue or terminus add: named brackets build a formula from the
// base (residue != '\0' for a residue), deltas add masses.
struct BracketRun {
  bool named = false;
  std::string formula;
  double delta_mono = 0.0;
  double delta_average = 0.0;
};

// Reads the brackets from text[*at] on while there is one, advancing *at past them.
PeptideError read_brackets(const char* text, size_t length, size_t* at, char residue,
                           char terminus, BracketRun* run) {
  while (*at < length && text[*at] == '[') {
    const size_t open = *at;
    const size_t close = bracket_end(text, length, open);
    if (close >= length) {
      return refusal(PeptideStatus::kUnclosedBracket, open, "'[' without its ']'");
    }
    const char* inside = text + open + 1;
    const size_t inside_length = close - open - 1;
    if (inside_length == 0) return refusal(PeptideStatus::kEmptyBracket, open, "empty brackets");
    if (inside[0] == '+' || inside[0] == '-') {
      double delta = 0.0;
      if (!read_delta(inside, inside_length, &delta)) {
        return refusal(PeptideStatus::kBadDelta, open,
                       "the mass delta '" + printable_text(inside, inside_length) +
                           "' is not a number");
      }
      run->delta_mono += delta;
      run->delta_average += delta;
    } else {
      PeptideError error = add_named_bracket(inside, inside_length, residue, terminus, open,
                                             !run->named, &run->formula);
      if (!error.ok()) return error;
      run->named = true;
    }
    *at = close + 1;
  }
  return PeptideError();
}

constexpr char kBeforeFirstResidue[] =
    "a modification before the first residue needs '-' after it "
    "([NAME]-PEPTIDE for the N-terminus)";

// Puts what a bracket run gives on one place (a residue or a terminal group): a named run
// replaces its masses with its formula's, recorded at position; deltas add to them and to the
// peptide's total delta.
void apply_run(const BracketRun& run, size_t position, double* mono, double* average,
               Peptide* p) {
  if (run.named) {
    *mono = formula_monoisotopic_mass(run.formula.c_str());
    *average = formula_average_mass(run.formula.c_str());
    p->bracket_formulas.emplace_back(position, run.formula);
  }
  *mono += run.delta_mono;
  *average += run.delta_average;
  p->delta_mono += run.delta_mono;
  p->delta_average += run.delta_average;
}

// Empties p and gives it the terminal groups in force.
void start_peptide(const PeptideChemistry& chemistry, size_t length, Peptide* p) {
  p->residues.clear();
  p->mono.clear();
  p->average.clear();
  p->bracket_formulas.clear();
  p->n_term_mono = chemistry.n_term_mono;
  p->n_term_average = chemistry.n_term_average;
  p->c_term_mono = chemistry.c_term_mono;
  p->c_term_average = chemistry.c_term_average;
  p->delta_mono = 0.0;
  p->delta_average = 0.0;
  p->residues.reserve(length);
  p->mono.reserve(length);
  p->average.reserve(length);
}

// The N-terminal brackets at the start of text, which '-' must follow; *at moves past the '-'.
PeptideError read_n_terminus(const char* text, size_t length, size_t* at, Peptide* p) {
  size_t scan = 0;
  while (scan < length && text[scan] == '[') {
    const size_t close = bracket_end(text, length, scan);
    if (close >= length) {
      return refusal(PeptideStatus::kUnclosedBracket, scan, "'[' without its ']'");
    }
    scan = close + 1;
  }
  if (scan >= length || text[scan] != '-') {
    return refusal(PeptideStatus::kMisplacedBracket, 0, kBeforeFirstResidue);
  }
  BracketRun run;
  size_t end = 0;
  PeptideError error = read_brackets(text, length, &end, '\0', 'n', &run);
  if (!error.ok()) return error;
  *at = end + 1;
  apply_run(run, 0, &p->n_term_mono, &p->n_term_average, p);
  return PeptideError();
}

// The C-terminal brackets after the '-' at text[*at], which end the sequence; *at moves to
// the end.
PeptideError read_c_terminus(const char* text, size_t length, size_t* at, Peptide* p) {
  size_t end = *at + 1;
  BracketRun run;
  PeptideError error = read_brackets(text, length, &end, '\0', 'c', &run);
  if (!error.ok()) return error;
  if (end < length) {
    return refusal(PeptideStatus::kAfterCTerminus, end,
                   describe_byte(text[end]) +
                       " follows the C-terminal modification, which ends the sequence");
  }
  apply_run(run, p->residues.size() + 1, &p->c_term_mono, &p->c_term_average, p);
  *at = end;
  return PeptideError();
}

// The residue letter at text[*at] and its brackets; *at moves past them.
PeptideError read_residue(const PeptideChemistry& chemistry, const char* text, size_t length,
                          size_t* at, Peptide* p) {
  const char c = text[*at];
  const unsigned char u = static_cast<unsigned char>(c);
  if (c == '[' && p->residues.empty()) {
    return refusal(PeptideStatus::kMisplacedBracket, *at, kBeforeFirstResidue);
  }
  if (!chemistry.known[u]) {
    return refusal(PeptideStatus::kUnknownResidue, *at,
                   describe_byte(c) + " is not a residue symbol (aaSymbols: " +
                       std::string(chemistry.aa_symbols != nullptr ? chemistry.aa_symbols : "") +
                       ")");
  }
  p->residues.push_back(c);
  double mono = chemistry.mono[u];
  double average = chemistry.average[u];
  ++*at;
  if (*at < length && text[*at] == '[') {
    BracketRun run;
    PeptideError error = read_brackets(text, length, at, c, '\0', &run);
    if (!error.ok()) return error;
    apply_run(run, p->residues.size(), &mono, &average, p);
  }
  p->mono.push_back(mono);
  p->average.push_back(average);
  return PeptideError();
}

// read_peptide over the per-letter tables given, under the calling thread's chemistry state.
PeptideError read_over(const PeptideChemistry& chemistry, const char* text, size_t length,
                       Peptide* peptide) {
  start_peptide(chemistry, length, peptide);
  size_t at = 0;
  if (length > 0 && text[0] == '[') {
    PeptideError error = read_n_terminus(text, length, &at, peptide);
    if (!error.ok()) return error;
  }
  while (at < length) {
    const bool c_terminus = text[at] == '-' && !peptide->residues.empty() && at + 1 < length &&
                            text[at + 1] == '[';
    PeptideError error = c_terminus ? read_c_terminus(text, length, &at, peptide)
                                    : read_residue(chemistry, text, length, &at, peptide);
    if (!error.ok()) return error;
  }
  if (peptide->residues.empty()) {
    return refusal(PeptideStatus::kEmptySequence, at < length ? at : length, "empty sequence");
  }
  return PeptideError();
}

// Plain letters summed straight from the table, in the order peptide_mass adds them: true with
// *mass set when every byte is a letter of the table.
bool plain_letters_mass(const PeptideChemistry& chemistry, const char* text, size_t length,
                        bool average, double* mass) {
  const double* masses = average ? chemistry.average : chemistry.mono;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  double m = average ? chemistry.n_term_average : chemistry.n_term_mono;
  size_t k = 0;
  for (; k < length && chemistry.known[p[k]]; ++k) m += masses[p[k]];
  if (k != length || length == 0) return false;
  *mass = m + (average ? chemistry.c_term_average : chemistry.c_term_mono);
  return true;
}

// The refusal for a chemistry whose letters could not be tabled.
PeptideError unusable_chemistry(const ptx::Chemistry& chemistry) {
  return refusal(PeptideStatus::kUnknownElement, 0,
                 "the chemistry cannot weigh its residues: " + chemistry.data().peptide_error);
}

}  // namespace

PeptideError read_peptide(const char* text, size_t length, Peptide* peptide) {
  peptide->chemistry.reset();
  return read_over(current_peptide_chemistry(), text, length, peptide);
}

PeptideError read_peptide(const ptx::Chemistry& chemistry, const char* text, size_t length,
                          Peptide* peptide) {
  if (!chemistry.data().peptide_error.empty()) return unusable_chemistry(chemistry);
  const ptx::ChemistryReading reading(chemistry);
  peptide->chemistry = chemistry.shared_from_this();
  try {
    return read_over(chemistry.data().peptide, text, length, peptide);
  } catch (const chemistry_state::BuildStop& stop) {
    return refusal(PeptideStatus::kUnknownElement, 0, ptx::plain_message(stop.text.c_str()));
  }
}

double peptide_mass(const Peptide& peptide, bool average) {
  const std::vector<double>& masses = average ? peptide.average : peptide.mono;
  double m = average ? peptide.n_term_average : peptide.n_term_mono;
  for (double r : masses) m += r;
  m += average ? peptide.c_term_average : peptide.c_term_mono;
  return m;
}

double peptide_mz(double mass, int charge) { return (mass + charge * kProtonMass) / charge; }

PeptideError peptide_mass(const char* text, size_t length, bool average, double* mass) {
  // Plain letters are summed straight from the table; anything else (a bracket, a fault)
  // takes the whole reading.
  if (plain_letters_mass(current_peptide_chemistry(), text, length, average, mass)) {
    return PeptideError();
  }
  Peptide peptide;
  PeptideError error = read_peptide(text, length, &peptide);
  if (error.ok()) *mass = peptide_mass(peptide, average);
  return error;
}

PeptideError peptide_mass(const ptx::Chemistry& chemistry, const char* text, size_t length,
                          bool average, double* mass) {
  if (!chemistry.data().peptide_error.empty()) return unusable_chemistry(chemistry);
  if (plain_letters_mass(chemistry.data().peptide, text, length, average, mass)) {
    return PeptideError();
  }
  Peptide peptide;
  PeptideError error = read_peptide(chemistry, text, length, &peptide);
  if (error.ok()) *mass = peptide_mass(peptide, average);
  return error;
}
