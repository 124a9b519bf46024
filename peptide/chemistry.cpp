// The chemistry in force as a peptide reads it: one mass and one composition per residue
// letter, the terminal groups, and the module's shared weighing helpers.
#include "peptide/chemistry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "chemconfig/config_loader.h"
#include "chemconfig/element_table.h"
#include "chemistry/chemistry_data.h"
#include "chemistry/state.h"
#include "common/fatal_error.h"
#include "common/settings.h"
#include "formula/formula.h"
#include "residues/amino_acids.h"

using chemistry_state::st;

namespace {

void weigh_group(const char* formula, PeptideChemistry::Group* group) {
  size_t undefined = 0, undefined_length = 0;
  formula_read_extent(formula, &undefined, &undefined_length);
  group->ok = undefined_length == 0;
  if (!group->ok) {
    group->error.status = PeptideStatus::kUnknownElement;
    group->error.offset = 0;
    group->error.message = "fragment ions need " + std::string(formula) + ", but the element table lacks '" +
                           std::string(formula + undefined, undefined_length) + "'";
    return;
  }
  group->mono = formula_monoisotopic_mass(formula);
  group->average = formula_average_mass(formula);
}

// formula's counts, element_count of them (the formula weighs without a fault).
std::vector<int> counts_of(const char* formula, int element_count) {
  std::vector<int> counts(static_cast<size_t>(element_count), 0);
  int* list = formula_to_multiplier_list(formula);
  if (list != nullptr) {
    std::copy(list, list + element_count, counts.begin());
    checked_free(list, "formula_to_multiplier_list");
  }
  return counts;
}

bool all_whole(const int* counts, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (counts[i] < 0) return false;
  }
  return true;
}

// The symbols of the element table that stand for isotopes of element: its own, and those
// that start with it and weigh within 4.5 Da of it (Cx for C, Nx for N; not Na, Ca or Hg).
std::vector<int> isotope_kin(int element) {
  const FormulaElementList& table = st().formula_elements;
  std::vector<int> kin{element};
  const std::string symbol = table.symbols[element];
  for (int j = 0; j < table.count; ++j) {
    if (j == element || std::strncmp(table.symbols[j], symbol.c_str(), symbol.size()) != 0) {
      continue;
    }
    if (std::fabs(table.monoisotopic_mass[j] - table.monoisotopic_mass[element]) <= 4.5) {
      kin.push_back(j);
    }
  }
  return kin;
}

// The ion adjustments, the isotopes of each element and the per-letter flags, from the groups
// and compositions taken.
void take_checks(PeptideChemistry* chemistry) {
  PeptideChemistry& c = *chemistry;
  const size_t e = static_cast<size_t>(c.element_count);
  const std::vector<int> none(e, 0);
  const std::vector<int> h = c.h.ok ? counts_of("H1", c.element_count) : none;
  const std::vector<int> co = c.co.ok ? counts_of("C1 O1", c.element_count) : none;
  const std::vector<int> nh3 = c.nh3.ok ? counts_of("N1 H3", c.element_count) : none;
  const std::vector<int> h2 = c.h2.ok ? counts_of("H2", c.element_count) : none;
  // a = N part - H - C O, b = N part - H, c = N part - H + N H3; y = C part + H,
  // x = y + C O - H2, z = y - N H3.
  const int signs[6][4] = {{-1, -1, 0, 0}, {-1, 0, 0, 0}, {-1, 0, 1, 0},
                           {1, 1, 0, -1},  {1, 0, 0, 0},  {1, 0, -1, 0}};
  const bool made[6] = {c.h.ok && c.co.ok, c.h.ok, c.h.ok && c.nh3.ok,
                        c.h.ok && c.co.ok && c.h2.ok, c.h.ok, c.h.ok && c.nh3.ok};
  for (int t = 0; t < 6; ++t) {
    c.ion_made[t] = made[t];
    c.ion_shift[t] = 0.0;
    if (made[t]) fragment_shift(c, kIonOrder[t], false, &c.ion_shift[t]);
    c.ion_adjust[t].assign(e, 0);
    for (size_t i = 0; i < e; ++i) {
      c.ion_adjust[t][i] = signs[t][0] * h[i] + signs[t][1] * co[i] + signs[t][2] * nh3[i] +
                           signs[t][3] * h2[i];
    }
  }
  c.kin.clear();
  for (int i = 0; i < c.element_count; ++i) c.kin.push_back(isotope_kin(i));
  for (const char symbol : c.symbols) {
    const unsigned char letter = static_cast<unsigned char>(symbol);
    c.whole[letter] = all_whole(&c.counts[letter * e], e);
  }
  c.terms_whole = all_whole(c.n_term_counts.data(), e) && all_whole(c.c_term_counts.data(), e);
  // With every mass at most B in size, m of them add up to at most about m * B: finite while
  // m * B stays far below a double's range.
  double most = std::max({std::fabs(c.n_term_mono), std::fabs(c.n_term_average),
                          std::fabs(c.c_term_mono), std::fabs(c.c_term_average)});
  for (const char symbol : c.symbols) {
    const unsigned char letter = static_cast<unsigned char>(symbol);
    if (!c.whole[letter]) continue;
    most = std::max({most, std::fabs(c.mono[letter]), std::fabs(c.average[letter])});
  }
  bool finite = std::isfinite(most);
  for (const double m : {c.n_term_mono, c.n_term_average, c.c_term_mono, c.c_term_average}) {
    finite = finite && std::isfinite(m);
  }
  c.finite_length = 0;
  if (finite) {
    const double letters = most > 0.0 ? 1e300 / most - 2.0 : 1e300;
    c.finite_length = letters >= 1e18 ? static_cast<size_t>(1e18)
                                      : letters >= 1.0 ? static_cast<size_t>(letters) : 0;
  }
}

}  // namespace

void take_peptide_snapshot(PeptideChemistry* chemistry) {
  ensure_elements_loaded();
  PeptideChemistry& c = *chemistry;
  // The letters a peptide may use, each weighed through its source letter.
  std::string letters, sources;
  for (const PeptideLetter& letter : peptide_letters()) {
    letters += letter.symbol;
    sources += letter.source;
  }
  c.symbols = letters;
  c.aa_symbols = chemistry_state::st().aaSymbols;
  c.aa_symbols_no_bz = chemistry_state::st().aaSymbolsNoBZ;
  std::memset(c.known, 0, sizeof c.known);
  c.element_count = chemistry_state::st().formula_elements.count;
  c.counts.assign(256 * static_cast<size_t>(c.element_count), 0);
  for (size_t i = 0; i < c.symbols.size(); ++i) {
    const unsigned char letter = static_cast<unsigned char>(c.symbols[i]);
    const char* formula = get_aa_composition(sources[i]);
    c.known[letter] = true;
    c.mono[letter] = formula_monoisotopic_mass(formula);
    c.average[letter] = formula_average_mass(formula);
    int* list = formula_to_multiplier_list(formula);
    if (list != nullptr) {
      std::memcpy(&c.counts[letter * static_cast<size_t>(c.element_count)], list,
                  sizeof(int) * static_cast<size_t>(c.element_count));
      checked_free(list, "formula_to_multiplier_list");
    }
  }
  c.n_term_source = get_n_term_formula();
  c.c_term_source = get_c_term_formula();
  c.n_term_formula = c.n_term_source;
  c.c_term_formula = c.c_term_source;
  c.n_term_mono = formula_monoisotopic_mass(c.n_term_formula.c_str());
  c.n_term_average = formula_average_mass(c.n_term_formula.c_str());
  c.c_term_mono = formula_monoisotopic_mass(c.c_term_formula.c_str());
  c.c_term_average = formula_average_mass(c.c_term_formula.c_str());
  weigh_group("H1", &c.h);
  weigh_group("C1 O1", &c.co);
  weigh_group("N1 H3", &c.nh3);
  weigh_group("H2", &c.h2);
  c.n_term_counts = counts_of(c.n_term_formula.c_str(), c.element_count);
  c.c_term_counts = counts_of(c.c_term_formula.c_str(), c.element_count);
  std::memset(c.whole, 0, sizeof c.whole);
  take_checks(&c);
}

const PeptideChemistry& current_peptide_chemistry() {
  static std::unique_ptr<PeptideChemistry> chemistry;
  if (!st().config_loaded) load_configuration(nullptr, 0, nullptr, 0, nullptr, 0);
  ensure_aa_table();
  // The lists are new blocks whenever the table is built again (the old ones stay allocated),
  // and letters are appended to them only while a load applies its modifications; a terminal
  // group set again is a new copy (earlier copies stay allocated). So the addresses tell
  // whether the snapshot still holds, without reading the texts on every call.
  if (chemistry == nullptr || chemistry->aa_symbols != st().aaSymbols ||
      chemistry->aa_symbols_no_bz != st().aaSymbolsNoBZ ||
      chemistry->n_term_source != get_n_term_formula() ||
      chemistry->c_term_source != get_c_term_formula()) {
    if (chemistry == nullptr) chemistry = std::make_unique<PeptideChemistry>();
    take_peptide_snapshot(chemistry.get());
  }
  return *chemistry;
}

const PeptideChemistry& peptide_chemistry_of(const Peptide& peptide) {
  if (peptide.chemistry != nullptr) return peptide.chemistry->data().peptide;
  return current_peptide_chemistry();
}

PeptideError refusal(PeptideStatus status, size_t offset, std::string message) {
  PeptideError error;
  error.status = status;
  error.offset = offset;
  error.message = std::move(message);
  return error;
}

int ion_short_of(const PeptideChemistry& chemistry, const long* part, int type, long* count) {
  const int* adjust = type >= 0 ? chemistry.ion_adjust[type].data() : nullptr;
  for (size_t i = 0; i < chemistry.kin.size(); ++i) {
    long have = 0;
    for (int j : chemistry.kin[i]) have += part[j] + (adjust != nullptr ? adjust[j] : 0);
    if (have < 0) {
      *count = have;
      return static_cast<int>(i);
    }
  }
  return -1;
}

bool formula_weighable(const char* formula, size_t offset, PeptideError* error) {
  ensure_elements_loaded();
  size_t undefined = 0, undefined_length = 0;
  formula_read_extent(formula, &undefined, &undefined_length);
  if (undefined_length == 0) return true;
  error->status = PeptideStatus::kUnknownElement;
  error->offset = offset;
  error->message = "the formula '" + printable_text(formula) + "' names '" +
                   printable_text(formula + undefined, undefined_length) +
                   "', which the element table lacks";
  return false;
}

