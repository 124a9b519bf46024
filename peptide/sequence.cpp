// Reading a sequence: residue letters with bracketed modifications, into masses per residue
// and per terminal group.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "chemistry/chemistry_data.h"
#include "chemistry/formula_problem.h"
#include "chemistry/state.h"
#include "common/fatal_error.h"
#include "formula/formula.h"
#include "modifications/modification_setup.h"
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

// How a delta bracket reads.
enum class DeltaReading { kNumber, kNotANumber, kOutOfRange };

// A signed mass delta ("+15.9949", "-18.0106", "+1e-3"): a number unless the whole text is not
// one finite number after its sign; out of range when it is one, but beyond a double.
DeltaReading read_delta(const char* text, size_t length, double* value) {
  if (length < 2 || (text[0] != '+' && text[0] != '-')) return DeltaReading::kNotANumber;
  const char first = text[1];
  if (!(first >= '0' && first <= '9') && first != '.') return DeltaReading::kNotANumber;
  double v = 0.0;
  const auto result = std::from_chars(text + 1, text + length, v, std::chars_format::general);
  if (result.ptr != text + length) return DeltaReading::kNotANumber;
  if (result.ec == std::errc::result_out_of_range) return DeltaReading::kOutOfRange;
  if (result.ec != std::errc() || !std::isfinite(v)) return DeltaReading::kNotANumber;
  *value = text[0] == '-' ? -v : v;
  return DeltaReading::kNumber;
}

constexpr size_t kNone = static_cast<size_t>(-1);

// What the brackets of one residue or terminus add: named brackets build a formula from the
// base (residue != '\0' for a residue), deltas add masses.
struct BracketRun {
  bool named = false;
  std::string formula;
  std::vector<int> counts;         // the formula's counts, when named
  size_t negative_at = kNone;      // the bracket after which a count is below 0 (and stays)
  std::string negative_name;       // its name
  std::vector<std::string> names;  // the named brackets, as written, in order
  bool has_delta = false;
  double delta = 0.0;              // the place's own deltas, summed
  size_t last = kNone;             // the last bracket's '['
};

// A reading in progress: per place (0 the N-terminus, 1..n the residues, n + 1 the
// C-terminus) where a fault of it is reported, its last bracket, and its counts.
struct Reading {
  explicit Reading(const PeptideChemistry& c)
      : chemistry(c), elements(static_cast<size_t>(c.element_count)) {}
  const PeptideChemistry& chemistry;
  size_t elements;
  std::vector<size_t> offsets;
  std::vector<size_t> last_bracket;
  std::vector<char> named;  // a named bracket changed the place
  std::vector<int> counts;
};

// The first count below 0 of counts, as "a negative count of 'C' (-5)"; empty for none.
std::string negative_count(const int* counts, size_t elements) {
  for (size_t i = 0; i < elements; ++i) {
    if (counts[i] >= 0) continue;
    const char* symbol = st().formula_elements.symbols[i];
    return "a negative count of '" + printable_text(symbol) + "' (" + std::to_string(counts[i]) +
           ")";
  }
  return std::string();
}

// Reads the brackets from text[*at] on while there is one, advancing *at past them; each delta
// adds to the peptide's sum as it is read.
PeptideError read_brackets(const char* text, size_t length, size_t* at, char residue,
                           char terminus, const ResiduePlace& place, BracketRun* run,
                           Peptide* p) {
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
      const DeltaReading read = read_delta(inside, inside_length, &delta);
      if (read != DeltaReading::kNumber) {
        const bool range = read == DeltaReading::kOutOfRange;
        return refusal(range ? PeptideStatus::kMassOutOfRange : PeptideStatus::kBadDelta, open,
                       "the mass delta '" + printable_text(inside, inside_length) +
                           (range ? "' is out of range (beyond a double)"
                                  : "' is not a number"));
      }
      run->has_delta = true;
      run->delta += delta;
      p->delta_mono += delta;
      p->delta_average += delta;
    } else {
      PeptideError error = add_named_bracket(inside, inside_length, residue, terminus, place,
                                             open, !run->named, &run->formula);
      if (!error.ok()) return error;
      p->bracket_names.emplace_back(inside, inside_length);
      run->names.emplace_back(inside, inside_length);
      run->named = true;
      run->counts.assign(static_cast<size_t>(st().formula_elements.count), 0);
      int* list = formula_to_multiplier_list(run->formula.c_str());
      if (list != nullptr) {
        std::copy(list, list + run->counts.size(), run->counts.begin());
        checked_free(list, "formula_to_multiplier_list");
      }
      const bool negative = !negative_count(run->counts.data(), run->counts.size()).empty();
      if (!negative) {
        run->negative_at = kNone;
      } else if (run->negative_at == kNone) {
        run->negative_at = open;
        run->negative_name = printable_text(inside, inside_length);
      }
    }
    run->last = open;
    *at = close + 1;
  }
  return PeptideError();
}

constexpr char kBeforeFirstResidue[] =
    "a modification before the first residue needs '-' after it "
    "([NAME]-PEPTIDE for the N-terminus)";

// Puts what a bracket run gives on one place (a residue or a terminal group): a named run
// replaces its masses with its formula's, recorded at position; its deltas are the place's.
void apply_run(const BracketRun& run, size_t position, double* mono, double* average,
               Peptide* p) {
  if (run.named) {
    *mono = formula_monoisotopic_mass(run.formula.c_str());
    *average = formula_average_mass(run.formula.c_str());
    p->bracket_formulas.emplace_back(position, run.formula);
    for (const std::string& name : run.names) p->bracket_places.emplace_back(position, name);
  }
  if (run.has_delta) p->deltas.emplace_back(position, run.delta);
}

// Records a finished place: its counts (the run's when named, else the given ones), refused
// when one is below 0. what names the place ("residue 'K'", "the N-terminal group").
PeptideError finish_place(const BracketRun& run, const int* unnamed_counts, size_t offset,
                          char residue, const std::string& what, Reading* r) {
  const int* counts = run.named ? run.counts.data() : unnamed_counts;
  r->offsets.push_back(offset);
  r->last_bracket.push_back(run.last);
  r->named.push_back(run.named);
  r->counts.insert(r->counts.end(), counts, counts + r->elements);
  // A terminal group in force is the setup's (a fixed terminal modification changes it with
  // the residue it names in mind): the parts it belongs to are checked whole.
  if (residue == '\0' && !run.named) return PeptideError();
  const std::string negative = negative_count(counts, r->elements);
  if (negative.empty()) return PeptideError();
  if (!run.named) {
    return refusal(PeptideStatus::kNegativeCount, offset,
                   what + " has " + negative + " in the chemistry in force");
  }
  std::string message = "modification '" + run.negative_name + "' leaves " + what + " with " +
                        negative;
  if (residue != '\0' && forms_keep_fixed_changes(residue)) {
    message += " (it adds to " + what + " as a fixed SILAC modification already changed it)";
  }
  return refusal(PeptideStatus::kNegativeCount, run.negative_at, std::move(message));
}

// Empties p's brackets and deltas and gives it the terminal groups in force; its residues and
// their masses are left to the caller.
void start_groups(const PeptideChemistry& chemistry, Peptide* p) {
  p->bracket_formulas.clear();
  p->bracket_names.clear();
  p->bracket_places.clear();
  p->deltas.clear();
  p->n_term_mono = chemistry.n_term_mono;
  p->n_term_average = chemistry.n_term_average;
  p->c_term_mono = chemistry.c_term_mono;
  p->c_term_average = chemistry.c_term_average;
  p->delta_mono = 0.0;
  p->delta_average = 0.0;
}

// Empties p and gives it the terminal groups in force.
void start_peptide(const PeptideChemistry& chemistry, size_t length, Peptide* p) {
  p->residues.clear();
  p->mono.clear();
  p->average.clear();
  start_groups(chemistry, p);
  p->residues.reserve(length);
  p->mono.reserve(length);
  p->average.reserve(length);
}

// The end of the run of brackets starting at text[at] (at itself when there is none); length
// when one is unclosed.
size_t run_end(const char* text, size_t length, size_t at) {
  while (at < length && text[at] == '[') {
    const size_t close = bracket_end(text, length, at);
    if (close >= length) return length;
    at = close + 1;
  }
  return at;
}

// The N-terminal brackets at the start of text, which '-' must follow; *at moves past the '-'.
PeptideError read_n_terminus(const char* text, size_t length, size_t* at, Peptide* p,
                             Reading* r) {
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
  PeptideError error = read_brackets(text, length, &end, '\0', 'n', ResiduePlace(), &run, p);
  if (!error.ok()) return error;
  *at = end + 1;
  // Another run of brackets followed by '-': a second N-terminal group.
  const size_t next = run_end(text, length, *at);
  if (next > *at && next < length && text[next] == '-') {
    return refusal(PeptideStatus::kSecondNTerminus, *at,
                   "a second N-terminal group: the N-terminus takes one run of brackets before "
                   "its '-' ([A][B]-PEPTIDE adds both)");
  }
  apply_run(run, 0, &p->n_term_mono, &p->n_term_average, p);
  return finish_place(run, r->chemistry.n_term_counts.data(), 0, '\0', "the N-terminal group", r);
}

// The C-terminal brackets after the '-' at text[*at], which end the sequence; *at moves to
// the end.
PeptideError read_c_terminus(const char* text, size_t length, size_t* at, Peptide* p,
                             Reading* r) {
  const size_t open = *at + 1;
  size_t end = open;
  BracketRun run;
  PeptideError error = read_brackets(text, length, &end, '\0', 'c', ResiduePlace(), &run, p);
  if (!error.ok()) return error;
  if (end < length) {
    return refusal(PeptideStatus::kAfterCTerminus, end,
                   describe_byte(text[end]) +
                       " follows the C-terminal modification, which ends the sequence");
  }
  apply_run(run, p->residues.size() + 1, &p->c_term_mono, &p->c_term_average, p);
  *at = end;
  return finish_place(run, r->chemistry.c_term_counts.data(), open, '\0',
                      "the C-terminal group", r);
}

// Whether the residue whose brackets start at text[at] is the last one: the text ends after
// them or the C-terminal brackets follow.
bool last_residue(const char* text, size_t length, size_t at) {
  const size_t end = run_end(text, length, at);
  return end >= length || (text[end] == '-' && end + 1 < length && text[end + 1] == '[');
}

// The residue letter at text[*at] and its brackets; *at moves past them.
PeptideError read_residue(const PeptideChemistry& chemistry, const char* text, size_t length,
                          size_t* at, Peptide* p, Reading* r) {
  const size_t offset = *at;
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
  BracketRun run;
  if (*at < length && text[*at] == '[') {
    ResiduePlace place;
    place.number = p->residues.size();
    place.first = place.number == 1;
    place.last = last_residue(text, length, *at);
    PeptideError error = read_brackets(text, length, at, c, '\0', place, &run, p);
    if (!error.ok()) return error;
    apply_run(run, p->residues.size(), &mono, &average, p);
  }
  p->mono.push_back(mono);
  p->average.push_back(average);
  return finish_place(run, &chemistry.counts[u * r->elements], offset, c,
                      "residue '" + printable_text(&c, 1) + "'", r);
}

// The first ion of types [from, from + 3) of kIonOrder (type -1: the whole peptide) whose
// composition has a count below 0, as a refusal at offset; kOk for none.
PeptideError ion_counts(const PeptideChemistry& chemistry, const std::vector<long>& part,
                        int from, size_t number, size_t offset) {
  for (int t = from; t < (from < 0 ? 0 : from + 3); ++t) {
    if (t >= 0 && !chemistry.ion_made[t]) continue;
    long count = 0;
    const int element = ion_short_of(chemistry, part.data(), t, &count);
    if (element < 0) continue;
    const std::string what = t < 0 ? std::string("the peptide")
                                   : std::string("fragment ") + static_cast<char>(kIonOrder[t]) +
                                         std::to_string(number);
    return refusal(PeptideStatus::kNegativeCount, offset,
                   what + " would have a negative count of '" +
                       printable_text(st().formula_elements.symbols[element]) + "' (" +
                       std::to_string(count) + ")");
  }
  return PeptideError();
}

// The checks of the whole once the text is read: from each terminus, the part every fragment
// ion is made of must have a finite mass, and so must the whole peptide; where the part holds
// a place a named bracket changed, no count of the ions made of it (or of the peptide) may be
// below 0. Ions of plain residues are the configuration's and the selection's (a C-terminal
// homoserine lactone has no N for a z ion to lose) and are not refused here. The fault nearer
// the start of the two walks is returned.
PeptideError check_whole(const Reading& r, const Peptide& p) {
  const size_t n = p.residues.size();
  const size_t e = r.elements;
  std::vector<double> delta(n + 2, 0.0);
  for (const auto& [position, value] : p.deltas) delta[position] = value;
  std::vector<long> part(e, 0);
  // A mass past a double's range. Where the element table itself weighs the part so far beyond a
  // double (the deltas aside), the fault is the configuration's: the element is named.
  auto mass_fault = [&](size_t place, bool from_c, double mono, double average) {
    const size_t at = r.last_bracket[place] != kNone ? r.last_bracket[place] : r.offsets[place];
    if (!std::isfinite(mono) || !std::isfinite(average)) {
      const FormulaElementList& list = chemistry_state::st().formula_elements;
      std::string formula;
      for (size_t i = 0; i < e && i < static_cast<size_t>(list.count); ++i) {
        if (part[i] == 0) continue;
        if (!formula.empty()) formula += ' ';
        formula += list.symbols[i] + std::to_string(part[i]);
      }
      const bool average_at_fault = std::isfinite(mono);
      return refusal(PeptideStatus::kMassOutOfRange, at,
                     ptx::describe_nonfinite_mass(
                         formula.c_str(),
                         average_at_fault ? list.average_mass : list.monoisotopic_mass,
                         average_at_fault ? "average" : "monoisotopic"));
    }
    return refusal(PeptideStatus::kMassOutOfRange, at,
                   from_c ? "the mass from here to the C-terminus is past a double's range"
                          : "the mass up to here is past a double's range");
  };
  auto residue_mono = [&](size_t place) {
    return place == 0 ? p.n_term_mono : place <= n ? p.mono[place - 1] : p.c_term_mono;
  };
  auto residue_average = [&](size_t place) {
    return place == 0 ? p.n_term_average : place <= n ? p.average[place - 1] : p.c_term_average;
  };
  auto add = [&](size_t place) {
    const int* counts = &r.counts[place * e];
    for (size_t i = 0; i < e; ++i) part[i] += counts[i];
  };

  PeptideError from_n;
  {
    add(0);
    double mono = residue_mono(0), average = residue_average(0), d = delta[0];
    bool bracketed = r.named[0];
    for (size_t k = 1; k <= n + 1 && from_n.ok(); ++k) {
      add(k);
      bracketed = bracketed || r.named[k];
      mono += residue_mono(k);
      average += residue_average(k);
      d += delta[k];
      if (!std::isfinite(mono + d) || !std::isfinite(average + d)) {
        from_n = mass_fault(k, false, mono, average);
      } else if (!bracketed) {
      } else if (k + 1 <= n) {
        from_n = ion_counts(r.chemistry, part, 0, k, r.offsets[k]);
      } else if (k == n + 1) {
        from_n = ion_counts(r.chemistry, part, -1, 0, r.offsets[k]);
      }
    }
  }
  PeptideError from_c;
  {
    std::fill(part.begin(), part.end(), 0);
    add(n + 1);
    double mono = p.c_term_mono, average = p.c_term_average, d = delta[n + 1];
    bool bracketed = r.named[n + 1];
    for (size_t i = 1; i + 1 <= n && from_c.ok(); ++i) {
      const size_t k = n + 1 - i;
      add(k);
      bracketed = bracketed || r.named[k];
      mono += residue_mono(k);
      average += residue_average(k);
      d += delta[k];
      if (!std::isfinite(mono + d) || !std::isfinite(average + d)) {
        from_c = mass_fault(k, true, mono, average);
      } else if (bracketed) {
        from_c = ion_counts(r.chemistry, part, 3, i, r.offsets[k]);
      }
    }
  }
  if (!from_n.ok() && (from_c.ok() || from_n.offset <= from_c.offset)) return from_n;
  if (!from_c.ok()) return from_c;
  // The masses as peptide_mass adds them.
  if (!std::isfinite(peptide_mass(p, false)) || !std::isfinite(peptide_mass(p, true))) {
    return mass_fault(n + 1, false, 0.0, 0.0);
  }
  return PeptideError();
}

// A sequence of plain letters, each whole (no count below 0), read straight from the tables
// when neither terminal group has a count below 0: the full reading would give the same
// peptide and refuse nothing in it, since without a bracket no part is checked but the masses,
// and a finite total means every partial sum is finite. It needs no chemistry state. False
// (the peptide unspecified) where the full reading must judge.
bool read_plain(const PeptideChemistry& chemistry, const char* text, size_t length,
                Peptide* peptide) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  if (length == 0 || !chemistry.terms_whole) return false;
  start_groups(chemistry, peptide);
  peptide->residues.assign(text, length);
  // The room of the last peptide is written over; only what it lacked is made.
  peptide->mono.resize(length);
  peptide->average.resize(length);
  double* mono = peptide->mono.data();
  double* average = peptide->average.data();
  // whole[] is set for the table's letters only.
  bool plain = true;
  for (size_t k = 0; k < length; ++k) {
    const unsigned char letter = p[k];
    plain &= chemistry.whole[letter];
    mono[k] = chemistry.mono[letter];
    average[k] = chemistry.average[letter];
  }
  if (!plain) return false;
  if (length <= chemistry.finite_length) return true;
  return std::isfinite(peptide_mass(*peptide, false)) &&
         std::isfinite(peptide_mass(*peptide, true));
}

// The full reading: brackets, refusals and the checks of the whole.
PeptideError read_full(const PeptideChemistry& chemistry, const char* text, size_t length,
                       Peptide* peptide) {
  start_peptide(chemistry, length, peptide);
  Reading reading(chemistry);
  size_t at = 0;
  if (length > 0 && text[0] == '[') {
    PeptideError error = read_n_terminus(text, length, &at, peptide, &reading);
    if (!error.ok()) return error;
  } else {
    PeptideError error = finish_place(BracketRun(), chemistry.n_term_counts.data(), 0, '\0',
                                      "the N-terminal group", &reading);
    if (!error.ok()) return error;
  }
  bool c_read = false;
  while (at < length) {
    const bool c_terminus = text[at] == '-' && !peptide->residues.empty() && at + 1 < length &&
                            text[at + 1] == '[';
    PeptideError error = c_terminus ? read_c_terminus(text, length, &at, peptide, &reading)
                                    : read_residue(chemistry, text, length, &at, peptide, &reading);
    if (!error.ok()) return error;
    c_read = c_read || c_terminus;
  }
  if (peptide->residues.empty()) {
    return refusal(PeptideStatus::kEmptySequence, at < length ? at : length, "empty sequence");
  }
  if (!c_read) {
    PeptideError error =
        finish_place(BracketRun(), chemistry.c_term_counts.data(), reading.offsets.back(), '\0',
                     "the C-terminal group", &reading);
    if (!error.ok()) return error;
  }
  return check_whole(reading, *peptide);
}

PeptideError read_over(const PeptideChemistry& chemistry, const char* text, size_t length,
                       Peptide* peptide) {
  if (read_plain(chemistry, text, length, peptide)) return PeptideError();
  return read_full(chemistry, text, length, peptide);
}

// Plain letters summed straight from the table, in the order peptide_mass adds them: true with
// *mass set when every byte is a letter of the table.
bool plain_letters_mass(const PeptideChemistry& chemistry, const char* text, size_t length,
                        bool average, double* mass) {
  const double* masses = average ? chemistry.average : chemistry.mono;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  // Only where the reading would accept the text: whole letters (without a bracket no part
  // is checked further) and a finite sum.
  if (length == 0) return false;
  double m = average ? chemistry.n_term_average : chemistry.n_term_mono;
  size_t k = 0;
  for (; k < length && chemistry.known[p[k]] && chemistry.whole[p[k]]; ++k) m += masses[p[k]];
  if (k != length) return false;
  m += average ? chemistry.c_term_average : chemistry.c_term_mono;
  if (!std::isfinite(m)) return false;
  *mass = m;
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

namespace {

PeptideError read_over_chemistry(const ptx::Chemistry& chemistry, const char* text,
                                 size_t length, bool plain_first, Peptide* peptide) {
  if (!chemistry.data().peptide_error.empty()) return unusable_chemistry(chemistry);
  // A peptide read again over the same chemistry keeps its pointer (no count to change).
  if (peptide->chemistry.get() != &chemistry) peptide->chemistry = chemistry.shared_from_this();
  const PeptideChemistry& tables = chemistry.data().peptide;
  if (plain_first && read_plain(tables, text, length, peptide)) return PeptideError();
  const ptx::ChemistryReading reading(chemistry);
  try {
    return read_full(tables, text, length, peptide);
  } catch (const chemistry_state::BuildStop& stop) {
    return refusal(PeptideStatus::kUnknownElement, 0, ptx::plain_message(stop.text.c_str()));
  }
}

}  // namespace

PeptideError read_peptide(const ptx::Chemistry& chemistry, const char* text, size_t length,
                          Peptide* peptide) {
  return read_over_chemistry(chemistry, text, length, true, peptide);
}

PeptideError read_peptide_in_full(const ptx::Chemistry& chemistry, const char* text,
                                  size_t length, Peptide* peptide) {
  return read_over_chemistry(chemistry, text, length, false, peptide);
}

double peptide_mass(const Peptide& peptide, bool average) {
  const std::vector<double>& masses = average ? peptide.average : peptide.mono;
  double m = average ? peptide.n_term_average : peptide.n_term_mono;
  for (double r : masses) m += r;
  m += average ? peptide.c_term_average : peptide.c_term_mono;
  // The deltas once, after the residues.
  if (!peptide.deltas.empty()) m += average ? peptide.delta_average : peptide.delta_mono;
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
