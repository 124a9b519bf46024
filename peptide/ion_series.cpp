// The ion series of a peptide: fragments with their losses, immonium ions, the precursor, and
// their mzPAF names written and read.
#include "peptide/ion_series.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "peptide/chemistry.h"
#include "peptide/ion_chemistry.h"

namespace {

constexpr int kMostCharges = 1000000;  // as pxchem's CHARGES
constexpr double kMostIons = 20e6;     // about 480 MB of ions

bool n_terminal(IonType type) {
  return type == IonType::a || type == IonType::b || type == IonType::c;
}

// The bracket's definition's site for a residue letter (the first on it) or a terminus (the
// last terminal one), as the brackets choose it.
const SiteLosses* bracket_site(const IonChemistry& ions, const std::string& name, char residue,
                               char terminus) {
  const auto found = ions.by_definition.find(name);
  if (found == ions.by_definition.end()) return nullptr;
  const SiteLosses* chosen = nullptr;
  for (const SiteLosses& site : found->second) {
    if (residue != '\0') {
      if (site.aa == residue) return &site;
    } else if (site.aa == '*') {
      const bool matches = terminus == 'c' ? (site.term == 'c' || site.term == '$')
                                           : (site.term == 'n' || site.term == '^');
      if (matches) chosen = &site;
    }
  }
  return chosen;
}

// The losses each place of the peptide carries (0 the N-terminus, 1..n the residues, n + 1 the
// C-terminus), as counts per loss of the peptide's own list.
struct PlaceLosses {
  std::vector<int16_t> kinds;   // the losses met, ascending
  std::vector<int> cumulative;  // (n + 3) * kinds.size(): counts of places [0, p) at row p
  // Room the collection reuses from one peptide to the next.
  std::vector<std::pair<size_t, int16_t>> carried;  // place, loss
  std::vector<char> named;
  std::vector<int> per_place;
};

void collect_losses(const IonChemistry& ions, const Peptide& peptide, LossChoice choice,
                    PlaceLosses* out) {
  out->kinds.clear();
  out->cumulative.clear();
  if (choice == LossChoice::kNone) return;
  const bool standard = choice == LossChoice::kStandard || choice == LossChoice::kAll;
  const bool modified = choice == LossChoice::kModifications || choice == LossChoice::kAll;
  const size_t n = peptide.residues.size();
  std::vector<std::pair<size_t, int16_t>>& carried = out->carried;
  carried.clear();
  auto take = [&](size_t place, const std::vector<LossCarrier>& carriers) {
    for (const LossCarrier& carrier : carriers) {
      if (carrier.loss >= 0 && (carrier.standard ? standard : modified)) {
        carried.emplace_back(place, carrier.loss);
      }
    }
  };
  std::vector<char>& named = out->named;
  named.assign(n + 2, 0);
  for (const auto& entry : peptide.bracket_places) {
    if (entry.first < named.size()) named[entry.first] = 1;
  }
  for (const auto& [place, name] : peptide.bracket_places) {
    if (!modified || place >= n + 2) continue;
    const char residue = place >= 1 && place <= n ? peptide.residues[place - 1] : '\0';
    const char terminus = place == 0 ? 'n' : (place == n + 1 ? 'c' : '\0');
    const SiteLosses* site = bracket_site(ions, name, residue, terminus);
    if (site == nullptr) continue;
    for (int16_t loss : site->losses) carried.emplace_back(place, loss);
  }
  if (!named[0]) take(0, ions.n_term);
  for (size_t i = 0; i < n; ++i) {
    const unsigned char u = static_cast<unsigned char>(peptide.residues[i]);
    take(i + 1, ions.letter_standard[u]);
    take(i + 1, ions.letter_modified[u]);
    if (!named[i + 1] || ions.forms_keep_fixed[u]) take(i + 1, ions.letter_fixed[u]);
  }
  if (!named[n + 1]) {
    take(n + 1, ions.c_term);
    if (standard && ions.c_term_water >= 0) carried.emplace_back(n + 1, ions.c_term_water);
  }
  if (carried.empty()) return;
  for (const auto& entry : carried) out->kinds.push_back(entry.second);
  std::sort(out->kinds.begin(), out->kinds.end());
  out->kinds.erase(std::unique(out->kinds.begin(), out->kinds.end()), out->kinds.end());
  const size_t k = out->kinds.size();
  std::vector<int>& per_place = out->per_place;
  per_place.assign((n + 2) * k, 0);
  for (const auto& [place, loss] : carried) {
    const size_t j = static_cast<size_t>(
        std::lower_bound(out->kinds.begin(), out->kinds.end(), loss) - out->kinds.begin());
    ++per_place[place * k + j];
  }
  out->cumulative.assign((n + 3) * k, 0);
  for (size_t p = 0; p < n + 2; ++p) {
    for (size_t j = 0; j < k; ++j) {
      out->cumulative[(p + 1) * k + j] = out->cumulative[p * k + j] + per_place[p * k + j];
    }
  }
}

// One form of an ion: its neutral mass and the losses it shows.
struct IonForm {
  double neutral;
  int16_t loss[2];
};

// The ion of neutral mass without losses, then its forms with one or two of the losses counts
// allows, into *forms (replacing what it held).
void ion_forms(const std::vector<NeutralLoss>& table, const PlaceLosses& places,
               const int* counts, int max_losses, double neutral, std::vector<IonForm>* forms) {
  forms->clear();
  forms->push_back(IonForm{neutral, {-1, -1}});
  const size_t k = places.kinds.size();
  for (size_t j = 0; j < k; ++j) {
    if (counts[j] < 1) continue;
    const int16_t first = places.kinds[j];
    const double one = neutral - table[static_cast<size_t>(first)].mono;
    if (one > 0.0) forms->push_back(IonForm{one, {first, -1}});
    if (max_losses < 2) continue;
    for (size_t m = j; m < k; ++m) {
      if (counts[m] < (m == j ? 2 : 1)) continue;
      const int16_t second = places.kinds[m];
      const double two = one - table[static_cast<size_t>(second)].mono;
      if (two > 0.0) forms->push_back(IonForm{two, {first, second}});
    }
  }
}

void append_delta(double delta, std::string* out) {
  char text[64];
  std::snprintf(text, sizeof text, "[%+.4f]", delta);
  *out += text;
}

// What a series of peptide under options takes: the options checked, the fragment charges,
// the losses of its places; refuses a series that could not be held.
PeptideError plan_series(const IonChemistry& ions, const Peptide& peptide,
                         const IonOptions& options, std::vector<int>* charges,
                         PlaceLosses* places) {
  // The residues' losses and names are those of one chemistry: a peptide read over another
  // would be named and weighed with the wrong ones.
  const ptx::Chemistry* read_over =
      peptide.chemistry != nullptr ? peptide.chemistry.get() : ptx::default_chemistry().get();
  if (read_over != ions.chemistry.get()) {
    return refusal(PeptideStatus::kUnknownResidue, 0,
                   "the peptide was read over another chemistry than the ion chemistry's");
  }
  int highest = 0;
  for (int z : options.precursor_charges) {
    if (z < 1 || z > kMostCharges) {
      return refusal(PeptideStatus::kCountOutOfRange, 0,
                     "a precursor charge of " + std::to_string(z) + " (charges run from 1 to " +
                         std::to_string(kMostCharges) + ")");
    }
    highest = std::max(highest, z);
  }
  if (options.max_charge < 0 || options.max_charge > kMostCharges) {
    return refusal(PeptideStatus::kCountOutOfRange, 0,
                   "a highest fragment charge of " + std::to_string(options.max_charge) +
                       " (0 for the default, else 1 to " + std::to_string(kMostCharges) + ")");
  }
  if (options.max_losses != 1 && options.max_losses != 2) {
    return refusal(PeptideStatus::kCountOutOfRange, 0,
                   "at most " + std::to_string(options.max_losses) +
                       " losses an ion (1 or 2 are generated)");
  }
  *charges = options.charges;
  for (int z : *charges) {
    if (z < 1 || z > kMostCharges) {
      return refusal(PeptideStatus::kCountOutOfRange, 0,
                     "a fragment charge of " + std::to_string(z) + " (charges run from 1 to " +
                         std::to_string(kMostCharges) + ")");
    }
  }
  if (charges->empty()) {
    const int max_charge =
        options.max_charge > 0 ? options.max_charge : std::max(1, highest - 1);
    for (int z = 1; z <= max_charge; ++z) charges->push_back(z);
  }
  const size_t n = peptide.residues.size();
  collect_losses(ions, peptide, options.losses, places);
  const size_t k = places->kinds.size();

  // A series is held whole: one past any sensible use (a million charges of a long peptide) is
  // refused before it is made.
  const double forms_per_ion =
      1.0 + static_cast<double>(k) +
      (options.max_losses == 2 ? static_cast<double>(k) * static_cast<double>(k + 1) / 2 : 0.0);
  const double most = static_cast<double>(options.types.size()) *
                          static_cast<double>(n > 0 ? n - 1 : 0) *
                          static_cast<double>(charges->size()) * forms_per_ion +
                      static_cast<double>(options.precursor_charges.size()) * forms_per_ion +
                      static_cast<double>(n);
  if (most > kMostIons) {
    return refusal(PeptideStatus::kCountOutOfRange, 0,
                   "the series would hold up to " + std::to_string(static_cast<long long>(most)) +
                       " ions, more than the " + std::to_string(static_cast<long long>(kMostIons)) +
                       " one series may hold (ask for fewer charges)");
  }
  return PeptideError();
}

}  // namespace

PeptideError ion_series_fits(const IonChemistry& ions, const Peptide& peptide,
                             const IonOptions& options) {
  thread_local PlaceLosses places;
  thread_local std::vector<int> charges;
  return plan_series(ions, peptide, options, &charges, &places);
}

namespace {

// One fragment charge: an ion's m/z is (neutral + z * kProtonMass) / z, as peptide_mz weighs
// it. For a power of two the quotient is the product with the exact inverse, the same double.
struct ChargeStep {
  double protons;  // z * kProtonMass
  double z;
  double inverse;  // 1 / z for a power of two, else 0
  int charge;
};

ChargeStep charge_step(int z) {
  ChargeStep step;
  step.charge = z;
  step.z = z;
  step.protons = z * kProtonMass;
  step.inverse = (z & (z - 1)) == 0 ? 1.0 / z : 0.0;
  return step;
}

inline double charged(const ChargeStep& step, double neutral) {
  return step.inverse != 0.0 ? (neutral + step.protons) * step.inverse
                             : (neutral + step.protons) / step.z;
}

// The fragments of one type without losses: numbers 1 to n - 1 (n >= 2), each at every charge
// of steps (kCharges of them, or charges when kCharges is 0), written over out[]. The neutral
// masses are fragment_masses's, summed in its order: the terminal group less or plus H, the
// residues from that terminus, then the type's shift and the deltas of the places held
// (delta null for none). False when one of them is not finite.
template <int kCharges>
bool write_plain_type(const Peptide& peptide, IonType type, double shift, double h,
                      const double* delta, const ChargeStep* steps, size_t charges,
                      TheoreticalIon* out) {
  const size_t count = kCharges > 0 ? static_cast<size_t>(kCharges) : charges;
  const size_t n = peptide.residues.size();
  const double* r = peptide.mono.data();
  TheoreticalIon ion;
  ion.kind = IonKind::kFragment;
  ion.type = type;
  bool finite = true;
  const bool from_n = n_terminal(type);
  double sum = from_n ? peptide.n_term_mono - h : peptide.c_term_mono + h;
  double d = delta == nullptr ? 0.0 : delta[from_n ? 0 : n + 1];
  for (size_t i = 0; i + 1 < n; ++i) {
    sum += r[from_n ? i : n - 1 - i];
    if (delta != nullptr) d += delta[from_n ? i + 1 : n - i];
    const double m = sum + shift + d;
    finite &= std::isfinite(m);
    ion.number = static_cast<int>(i + 1);
    for (size_t c = 0; c < count; ++c) {
      ion.charge = steps[c].charge;
      ion.mz = charged(steps[c], m);
      *out++ = ion;
    }
  }
  return finite;
}

}  // namespace

void IonList::grow(size_t least) {
  size_t capacity = std::max<size_t>(least, capacity_ * 2);
  capacity = std::max<size_t>(capacity, 64);
  std::unique_ptr<TheoreticalIon[]> ions(new TheoreticalIon[capacity]);
  std::copy(begin(), end(), ions.get());
  ions_ = std::move(ions);
  capacity_ = capacity;
}

IonList& IonList::operator=(const IonList& other) {
  if (this == &other) return *this;
  clear();
  std::copy(other.begin(), other.end(), room(other.size()));
  extend(other.size());
  return *this;
}

PeptideError ion_series(const IonChemistry& ions, const Peptide& peptide,
                        const IonOptions& options, IonSeries* series) {
  series->ions.clear();
  series->immonium.clear();
  series->immonium_numbers.clear();
  series->losses = ions.losses;
  // Room kept by the thread from one peptide to the next.
  thread_local PlaceLosses places;
  thread_local std::vector<int> charges;
  thread_local std::vector<ChargeStep> steps;
  thread_local std::vector<int> counts;
  thread_local std::vector<IonForm> forms;
  const PeptideError planned = plan_series(ions, peptide, options, &charges, &places);
  if (!planned.ok()) return planned;
  const size_t n = peptide.residues.size();
  const std::vector<NeutralLoss>& table = *ions.losses;
  const size_t k = places.kinds.size();
  counts.assign(k, 0);
  steps.clear();
  for (int z : charges) steps.push_back(charge_step(z));
  const size_t nc = steps.size();

  // Each place's deltas (0 the N-terminus, n + 1 the C-terminus), as fragment_masses adds them.
  const double* place_delta = nullptr;
  if (!peptide.deltas.empty()) {
    series->scratch.assign(n + 2, 0.0);
    for (const auto& [position, value] : peptide.deltas) {
      if (position < series->scratch.size()) series->scratch[position] = value;
    }
    place_delta = series->scratch.data();
  }
  const PeptideChemistry& chemistry = peptide_chemistry_of(peptide);
  const double h = chemistry.h.mono;
  for (IonType type : options.types) {
    double shift = 0.0;
    const PeptideError unweighable = fragment_shift(chemistry, type, false, &shift);
    if (!unweighable.ok()) {
      series->ions.clear();
      return unweighable;
    }
    if (n < 2) continue;
    bool finite = true;
    if (k == 0) {
      // Without losses: one ion a number and charge, written straight into the list's room.
      const size_t made = (n - 1) * nc;
      TheoreticalIon* out = series->ions.room(made);
      if (nc == 1) {
        finite = write_plain_type<1>(peptide, type, shift, h, place_delta, steps.data(), nc, out);
      } else if (nc == 2) {
        finite = write_plain_type<2>(peptide, type, shift, h, place_delta, steps.data(), nc, out);
      } else {
        finite = write_plain_type<0>(peptide, type, shift, h, place_delta, steps.data(), nc, out);
      }
      series->ions.extend(made);
    } else {
      // With losses: the forms of each ion (the counts of the carriers it holds allow them),
      // made once and written at every charge.
      const bool from_n = n_terminal(type);
      TheoreticalIon ion;
      ion.kind = IonKind::kFragment;
      ion.type = type;
      double sum = from_n ? peptide.n_term_mono - h : peptide.c_term_mono + h;
      double d = place_delta == nullptr ? 0.0 : place_delta[from_n ? 0 : n + 1];
      for (size_t i = 0; i + 1 < n; ++i) {
        sum += peptide.mono[from_n ? i : n - 1 - i];
        if (place_delta != nullptr) d += place_delta[from_n ? i + 1 : n - i];
        const double m = sum + shift + d;
        finite &= std::isfinite(m);
        // N-terminal ion i + 1 holds places 0..i + 1; C-terminal ion i + 1 places n - i..n + 1.
        const size_t from = from_n ? 0 : n - i;
        const size_t to = from_n ? i + 2 : n + 2;
        for (size_t j = 0; j < k; ++j) {
          counts[j] = places.cumulative[to * k + j] - places.cumulative[from * k + j];
        }
        ion_forms(table, places, counts.data(), options.max_losses, m, &forms);
        ion.number = static_cast<int>(i + 1);
        TheoreticalIon* out = series->ions.room(forms.size() * nc);
        for (const ChargeStep& step : steps) {
          ion.charge = step.charge;
          for (const IonForm& form : forms) {
            ion.mz = charged(step, form.neutral);
            ion.loss[0] = form.loss[0];
            ion.loss[1] = form.loss[1];
            *out++ = ion;
          }
        }
        series->ions.extend(forms.size() * nc);
      }
    }
    if (!finite) {
      series->ions.clear();
      return fragment_range_error(type);
    }
  }

  if (options.immonium) {
    std::vector<double> delta(n + 2, 0.0);
    for (const auto& [position, value] : peptide.deltas) {
      if (position < delta.size()) delta[position] = value;
    }
    std::vector<char> named(n + 2, 0);
    for (const auto& entry : peptide.bracket_places) {
      if (entry.first < named.size()) named[entry.first] = 1;
    }
    std::string name;
    for (size_t i = 0; i < n; ++i) {
      const unsigned char u = static_cast<unsigned char>(peptide.residues[i]);
      if (named[i + 1] && !ions.forms_keep_fixed[u]) {
        name.assign(1, ions.base[u] != '\0' ? ions.base[u] : peptide.residues[i]);
        if (ions.base[u] != peptide.residues[i]) {
          // A bracket on a variant letter keeps the variant's name.
          name = ions.immonium_name[u];
        }
      } else {
        name = ions.immonium_name[u].empty() ? std::string(1, peptide.residues[i])
                                             : ions.immonium_name[u];
      }
      for (const auto& [place, bracket] : peptide.bracket_places) {
        if (place == i + 1) name += "[" + bracket + "]";
      }
      if (delta[i + 1] != 0.0) append_delta(delta[i + 1], &name);
      if (std::find(series->immonium.begin(), series->immonium.end(), name) !=
          series->immonium.end()) {
        continue;
      }
      TheoreticalIon ion;
      ion.kind = IonKind::kImmonium;
      ion.number = static_cast<int>(i + 1);
      ion.charge = 1;
      ion.mz = peptide.mono[i] + delta[i + 1] - ions.immonium_loss[u] + kProtonMass;
      series->immonium.push_back(name);
      series->immonium_numbers.push_back(ion.number);
      series->ions.push_back(ion);
    }
  }

  if (options.precursor) {
    const double mass = peptide_mass(peptide, false);
    if (k > 0) {
      for (size_t j = 0; j < k; ++j) counts[j] = places.cumulative[(n + 2) * k + j];
    }
    if (k > 0) {
      ion_forms(table, places, counts.data(), options.max_losses, mass, &forms);
    } else {
      forms.assign(1, IonForm{mass, {-1, -1}});
    }
    for (int z : options.precursor_charges) {
      const ChargeStep step = charge_step(z);
      TheoreticalIon ion;
      ion.kind = IonKind::kPrecursor;
      ion.charge = z;
      for (const IonForm& form : forms) {
        ion.mz = charged(step, form.neutral);
        ion.loss[0] = form.loss[0];
        ion.loss[1] = form.loss[1];
        series->ions.push_back(ion);
      }
    }
  }
  return PeptideError();
}

void append_ion_name(const IonSeries& series, const TheoreticalIon& ion, std::string* out) {
  switch (ion.kind) {
    case IonKind::kFragment: {
      out->push_back(static_cast<char>(ion.type));
      char digits[16];
      const auto end = std::to_chars(digits, digits + sizeof digits, ion.number).ptr;
      out->append(digits, static_cast<size_t>(end - digits));
      break;
    }
    case IonKind::kImmonium: {
      out->push_back('I');
      for (size_t i = 0; i < series.immonium_numbers.size(); ++i) {
        if (series.immonium_numbers[i] == ion.number) {
          *out += series.immonium[i];
          break;
        }
      }
      break;
    }
    case IonKind::kPrecursor:
      out->push_back('p');
      break;
  }
  for (int16_t loss : ion.loss) {
    if (loss < 0 || series.losses == nullptr ||
        static_cast<size_t>(loss) >= series.losses->size()) {
      continue;
    }
    out->push_back('-');
    *out += (*series.losses)[static_cast<size_t>(loss)].name;
  }
  if (ion.charge != 1) {
    char digits[16];
    digits[0] = '^';
    const auto end = std::to_chars(digits + 1, digits + sizeof digits, ion.charge).ptr;
    out->append(digits, static_cast<size_t>(end - digits));
  }
}

std::string ion_name(const IonSeries& series, const TheoreticalIon& ion) {
  std::string name;
  append_ion_name(series, ion, &name);
  return name;
}

// ---- Reading mzPAF back ---------------------------------------------------------------------

namespace {

bool read_int(const std::string& text, size_t* at, int* value) {
  const size_t start = *at;
  while (*at < text.size() && std::isdigit(static_cast<unsigned char>(text[*at]))) ++*at;
  if (*at == start || *at - start > 9) return false;
  *value = std::stoi(text.substr(start, *at - start));
  return true;
}

// One formula of a loss: atoms "H2", "[15N1]", each symbol an upper-case letter and its
// lower-case ones.
bool read_formula(const std::string& text, size_t* at, std::vector<MzpafAtom>* atoms) {
  atoms->clear();
  while (*at < text.size()) {
    MzpafAtom atom;
    const char c = text[*at];
    if (c == '[') {
      ++*at;
      if (!read_int(text, at, &atom.mass_number)) return false;
    } else if (!std::isupper(static_cast<unsigned char>(c))) {
      break;
    }
    if (*at >= text.size() || !std::isupper(static_cast<unsigned char>(text[*at]))) return false;
    atom.symbol.push_back(text[(*at)++]);
    while (*at < text.size() && std::islower(static_cast<unsigned char>(text[*at]))) {
      atom.symbol.push_back(text[(*at)++]);
    }
    atom.count = 1;
    if (*at < text.size() && std::isdigit(static_cast<unsigned char>(text[*at]))) {
      if (!read_int(text, at, &atom.count)) return false;
    }
    if (atom.mass_number != 0) {
      if (*at >= text.size() || text[*at] != ']') return false;
      ++*at;
    }
    atoms->push_back(atom);
  }
  return !atoms->empty();
}

}  // namespace

bool read_mzpaf(const std::string& text, MzpafAnnotation* a, std::string* why) {
  *a = MzpafAnnotation();
  size_t at = 0;
  auto fail = [&](const std::string& what) {
    *why = "'" + text + "': " + what + " at " + std::to_string(at);
    return false;
  };
  if (text.empty()) return fail("an empty annotation");
  const char c = text[0];
  if (c == '?') {
    a->series = '?';
    at = 1;
  } else if (c == 'I') {
    a->series = 'I';
    at = 1;
    if (at >= text.size() || !std::isupper(static_cast<unsigned char>(text[at]))) {
      return fail("an immonium ion without its residue");
    }
    a->residue.push_back(text[at++]);
    while (at < text.size() && text[at] == '[') {
      int depth = 0;
      const size_t start = at;
      for (; at < text.size(); ++at) {
        if (text[at] == '[') ++depth;
        if (text[at] == ']' && --depth == 0) break;
      }
      if (at >= text.size()) return fail("'[' without its ']'");
      ++at;
      a->residue += text.substr(start, at - start);
    }
  } else if (c == 'p') {
    a->series = 'p';
    at = 1;
  } else if (std::strchr("abcxyz", c) != nullptr) {
    a->series = c;
    at = 1;
    if (!read_int(text, &at, &a->number)) return fail("an ion without its number");
  } else {
    return fail("no ion series");
  }
  while (at < text.size() && text[at] == '-') {
    ++at;
    std::vector<MzpafAtom> atoms;
    if (!read_formula(text, &at, &atoms)) return fail("a loss that is no formula");
    a->losses.push_back(std::move(atoms));
  }
  if (at < text.size() && text[at] == '^') {
    ++at;
    if (!read_int(text, &at, &a->charge) || a->charge < 1) return fail("no charge after '^'");
  }
  if (at < text.size() && text[at] == '/') {
    ++at;
    const char* start = text.c_str() + at;
    const char* end = text.c_str() + text.size();
    double value = 0.0;
    const auto read = std::from_chars(start, end, value);
    if (read.ec != std::errc() || !std::isfinite(value)) return fail("no mass error after '/'");
    at += static_cast<size_t>(read.ptr - start);
    a->has_error = true;
    a->error = value;
    if (text.compare(at, 3, "ppm") == 0) {
      a->error_ppm = true;
      at += 3;
    }
  }
  if (at != text.size()) return fail("text after the annotation");
  return true;
}
