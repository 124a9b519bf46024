// The ion series of a peptide: fragments with their losses, immonium ions, the precursor, and
// their mzPAF names written and read.
#include "peptide/ion_series.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "chemistry/chemistry_data.h"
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
  std::vector<int> column;  // per loss index: its place in kinds, -1 for none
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
    for (int16_t loss : site->losses) {
      if (loss >= 0) carried.emplace_back(place, loss);
    }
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
  // The losses met, ascending, and the column of each: marked by loss index, then numbered.
  int16_t highest = 0;
  for (const auto& entry : carried) highest = std::max(highest, entry.second);
  std::vector<int>& column = out->column;
  column.assign(static_cast<size_t>(highest) + 1, -1);
  for (const auto& entry : carried) column[static_cast<size_t>(entry.second)] = 0;
  for (size_t loss = 0; loss < column.size(); ++loss) {
    if (column[loss] < 0) continue;
    column[loss] = static_cast<int>(out->kinds.size());
    out->kinds.push_back(static_cast<int16_t>(loss));
  }
  const size_t k = out->kinds.size();
  std::vector<int>& per_place = out->per_place;
  per_place.assign((n + 2) * k, 0);
  for (const auto& [place, loss] : carried) {
    ++per_place[place * k + static_cast<size_t>(column[static_cast<size_t>(loss)])];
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

// The most forms an ion can take with k losses met, up to max_losses of them.
size_t most_forms(size_t k, int max_losses) {
  return 1 + k + (max_losses >= 2 ? k * (k + 1) / 2 : 0);
}

inline void set_form(IonForm* form, double neutral, int16_t first, int16_t second) {
  form->neutral = neutral;
  form->loss[0] = first;
  form->loss[1] = second;
}

// The ion of neutral mass without losses, then its forms with one or two of the losses counts
// allows, written from forms[0] on (room for most_forms of them): their number.
size_t ion_forms(const std::vector<NeutralLoss>& table, const PlaceLosses& places,
                 const int* counts, int max_losses, double neutral, IonForm* forms) {
  size_t made = 0;
  set_form(&forms[made++], neutral, -1, -1);
  const size_t k = places.kinds.size();
  for (size_t j = 0; j < k; ++j) {
    if (counts[j] < 1) continue;
    const int16_t first = places.kinds[j];
    const double one = neutral - table[static_cast<size_t>(first)].mono;
    if (one > 0.0) set_form(&forms[made++], one, first, -1);
    if (max_losses < 2) continue;
    for (size_t m = j; m < k; ++m) {
      if (counts[m] < (m == j ? 2 : 1)) continue;
      const int16_t second = places.kinds[m];
      const double two = one - table[static_cast<size_t>(second)].mono;
      if (two > 0.0) set_form(&forms[made++], two, first, second);
    }
  }
  return made;
}

void append_delta(double delta, std::string* out) {
  char text[64];
  std::snprintf(text, sizeof text, "[%+.4f]", delta);
  *out += text;
}

// The options checked, and the fragment charges: options.charges, or the charges max_charge or
// the precursor charges give, made in *room.
PeptideError plan_charges(const IonOptions& options, std::vector<int>* room,
                          const std::vector<int>** fragment_charges) {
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
  for (int z : options.charges) {
    if (z < 1 || z > kMostCharges) {
      return refusal(PeptideStatus::kCountOutOfRange, 0,
                     "a fragment charge of " + std::to_string(z) + " (charges run from 1 to " +
                         std::to_string(kMostCharges) + ")");
    }
  }
  const std::vector<int>* charges = &options.charges;
  if (charges->empty()) {
    const int max_charge =
        options.max_charge > 0 ? options.max_charge : std::max(1, highest - 1);
    room->clear();
    for (int z = 1; z <= max_charge; ++z) room->push_back(z);
    charges = room;
  }
  *fragment_charges = charges;
  return PeptideError();
}

// Whether a series of n residues whose places carry k kinds of loss, at charges fragment
// charges, can be held whole: one past any sensible use (a million charges of a long peptide)
// is refused before it is made.
inline double most_ions(const IonOptions& options, size_t n, size_t k, size_t charges) {
  const double forms_per_ion =
      1.0 + static_cast<double>(k) +
      (options.max_losses == 2 ? static_cast<double>(k) * static_cast<double>(k + 1) / 2 : 0.0);
  return static_cast<double>(options.types.size()) * static_cast<double>(n > 0 ? n - 1 : 0) *
             static_cast<double>(charges) * forms_per_ion +
         static_cast<double>(options.precursor_charges.size()) * forms_per_ion +
         static_cast<double>(n);
}

// The refusal of a series that cannot be held whole, kOk for one that can.
PeptideError check_size(const IonOptions& options, size_t n, size_t k, size_t charges) {
  const double most = most_ions(options, n, k, charges);
  if (most > kMostIons) {
    return refusal(PeptideStatus::kCountOutOfRange, 0,
                   "the series would hold up to " + std::to_string(static_cast<long long>(most)) +
                       " ions, more than the " + std::to_string(static_cast<long long>(kMostIons)) +
                       " one series may hold (ask for fewer charges)");
  }
  return PeptideError();
}

// Whether plan_charges accepts options and takes their fragment charges as they stand (named
// and in range), without making a refusal to tell.
inline bool charges_as_named(const IonOptions& options) {
  bool in_range = !options.charges.empty() && options.max_charge >= 0 &&
                  options.max_charge <= kMostCharges &&
                  (options.max_losses == 1 || options.max_losses == 2);
  for (int z : options.precursor_charges) in_range &= z >= 1 && z <= kMostCharges;
  for (int z : options.charges) in_range &= z >= 1 && z <= kMostCharges;
  return in_range;
}

// What a series of peptide under options takes: the options checked, the fragment charges,
// the losses of its places; refuses a series that could not be held.
PeptideError plan_series(const IonChemistry& ions, const Peptide& peptide,
                         const IonOptions& options, std::vector<int>* room,
                         const std::vector<int>** fragment_charges, PlaceLosses* places) {
  // The residues' losses and names are those of one chemistry: a peptide read over another
  // would be named and weighed with the wrong ones.
  const ptx::Chemistry* read_over =
      peptide.chemistry != nullptr ? peptide.chemistry.get() : ptx::default_chemistry().get();
  if (read_over != ions.chemistry.get()) {
    return refusal(PeptideStatus::kUnknownResidue, 0,
                   "the peptide was read over another chemistry than the ion chemistry's");
  }
  *fragment_charges = &options.charges;
  if (!charges_as_named(options)) {
    const PeptideError charges = plan_charges(options, room, fragment_charges);
    if (!charges.ok()) return charges;
  }
  if (options.losses != LossChoice::kNone || !places->kinds.empty()) {
    collect_losses(ions, peptide, options.losses, places);
  }
  const size_t n = peptide.residues.size();
  const size_t k = places->kinds.size();
  if (most_ions(options, n, k, (*fragment_charges)->size()) <= kMostIons) return PeptideError();
  return check_size(options, n, k, (*fragment_charges)->size());
}

}  // namespace

PeptideError ion_series_fits(const IonChemistry& ions, const Peptide& peptide,
                             const IonOptions& options) {
  thread_local PlaceLosses places;
  thread_local std::vector<int> room;
  const std::vector<int>* charges = nullptr;
  return plan_series(ions, peptide, options, &room, &charges, &places);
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

// The bytes of an ion from its kind to its number (kind, type, losses and padding): one word
// that the ions of one type and set of losses share, written at once.
constexpr size_t kHeaderAt = offsetof(TheoreticalIon, kind);
constexpr size_t kHeaderSize = offsetof(TheoreticalIon, number) - kHeaderAt;
static_assert(kHeaderSize == 8, "an ion's kind, type and losses fill one word");

struct IonHeader {
  unsigned char bytes[kHeaderSize];
};

IonHeader header_of(const TheoreticalIon& ion) {
  IonHeader header;
  std::memcpy(header.bytes, reinterpret_cast<const unsigned char*>(&ion) + kHeaderAt,
              kHeaderSize);
  return header;
}

inline void write_ion(TheoreticalIon* out, double mz, const IonHeader& header, int number,
                      int charge) {
  out->mz = mz;
  std::memcpy(reinterpret_cast<unsigned char*>(out) + kHeaderAt, header.bytes, kHeaderSize);
  out->number = number;
  out->charge = charge;
}

// The bits of m * 0: a zero (of either sign) for a finite m, a NaN for any other. Or-ed over
// many masses, they tell whether all were finite without a chain of additions.
inline uint64_t finite_check(double m) {
  const double zero = m * 0.0;
  uint64_t bits;
  std::memcpy(&bits, &zero, sizeof bits);
  return bits;
}

inline bool finite_checked(uint64_t check) {
  constexpr uint64_t kExponent = 0x7FF0000000000000ull;
  return (check & kExponent) == 0;
}

// What a plain type's ions are written from: for ion i (from 0), the partial sum of its
// terminal group (less H for N-terminal ions, plus H for C-terminal ones) and residues from
// that terminus, and of the deltas of the places it holds (deltas null for none).
struct PlainType {
  const double* sums;
  const double* deltas;
  size_t ions;    // n - 1
  double shift;   // what the type adds to b or y
  const ChargeStep* steps;
  size_t charges;
  IonHeader header;
  bool finite = false;  // every mass is known to be finite: none is checked
};

// The fragments of one type without losses: numbers 1 to n - 1, each at every charge (kCharges
// of them, or t.charges when kCharges is 0; all powers of two when kExact), written over out[].
// The neutral masses are fragment_masses's: the partial sum, then the type's shift, then the
// deltas. False when one of them is not finite.
template <bool kDelta, int kCharges, bool kExact>
bool write_plain_type(const PlainType& t, TheoreticalIon* out) {
  const size_t count = kCharges > 0 ? static_cast<size_t>(kCharges) : t.charges;
  uint64_t check = 0;
  for (size_t i = 0; i < t.ions; ++i) {
    const double m = t.sums[i] + t.shift + (kDelta ? t.deltas[i] : 0.0);
    check |= finite_check(m);
    const int number = static_cast<int>(i + 1);
    for (size_t c = 0; c < count; ++c) {
      const ChargeStep& step = t.steps[c];
      const double mz = kExact ? (m + step.protons) * step.inverse : charged(step, m);
      write_ion(out++, mz, t.header, number, step.charge);
    }
  }
  return finite_checked(check);
}

#if defined(__SSE2__)
// The same for one or two charges that are powers of two, with SSE2: both charges' m/z in one
// pair of lanes (each lane the scalar sum and product), and the ions written as 16-byte words
// (x86 is little-endian: an ion's number and charge are one 64-bit word, number in its low
// half, so that adding 1 to it numbers the next ion).
static_assert(sizeof(TheoreticalIon) == 24 && offsetof(TheoreticalIon, mz) == 0 &&
                  offsetof(TheoreticalIon, number) == 16 &&
                  offsetof(TheoreticalIon, charge) == 20,
              "an ion is its m/z, one word of kind, type and losses, then number and charge");

inline int64_t charge_word(int charge) {  // number 0 at charge
  const uint64_t word = static_cast<uint64_t>(static_cast<uint32_t>(charge)) << 32;
  return static_cast<int64_t>(word);
}

//
// kBare: no shift (b, y) and no deltas, so the mass is the partial sum itself. Adding the 0s
// would only turn a -0 into +0, which weighs the same at every charge and passes the check.
// kCheck: the masses are checked (four of the loop's 22 instructions).
template <bool kDelta, int kCharges, bool kBare, bool kCheck = true>
bool write_exact_sse2(const PlainType& t, TheoreticalIon* out) {
  const ChargeStep& first = t.steps[0];
  const ChargeStep& second = t.steps[kCharges - 1];
  const __m128d protons = _mm_set_pd(second.protons, first.protons);
  const __m128d inverse = _mm_set_pd(second.inverse, first.inverse);
  int64_t header_word;
  std::memcpy(&header_word, t.header.bytes, sizeof header_word);
  const __m128d header = _mm_castsi128_pd(_mm_set1_epi64x(header_word));
  __m128i words = _mm_set_epi64x(charge_word(second.charge), charge_word(first.charge));
  const __m128i one = _mm_set1_epi64x(1);
  __m128d check = _mm_setzero_pd();  // as in write_plain_type
  const __m128d zero = _mm_setzero_pd();
  unsigned char* o = reinterpret_cast<unsigned char*>(out);
  for (size_t i = 0; i < t.ions; ++i) {
    const double m = kBare ? t.sums[i] : t.sums[i] + t.shift + (kDelta ? t.deltas[i] : 0.0);
    const __m128d mv = _mm_set1_pd(m);
    if (kCheck) check = _mm_or_pd(check, _mm_mul_pd(mv, zero));
    words = _mm_add_epi64(words, one);
    const __m128d mz = _mm_mul_pd(_mm_add_pd(mv, protons), inverse);
    const __m128d w = _mm_castsi128_pd(words);
    if (kCharges == 2) {
      _mm_storeu_pd(reinterpret_cast<double*>(o), _mm_unpacklo_pd(mz, header));
      _mm_storeu_pd(reinterpret_cast<double*>(o + 16), _mm_move_sd(mz, w));
      _mm_storeu_pd(reinterpret_cast<double*>(o + 32), _mm_move_sd(w, header));
      o += 48;
    } else {
      _mm_storeu_pd(reinterpret_cast<double*>(o), _mm_unpacklo_pd(mz, header));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 16), words);
      o += 24;
    }
  }
  uint64_t bits;
  std::memcpy(&bits, &check, sizeof bits);
  return finite_checked(bits);
}

// One N-terminal and one C-terminal type of a sequence of plain letters at one or two charges
// that are powers of two, in one walk: the partial sums taken from the letters' masses as
// sum_termini takes them, each ion written as write_exact_sse2 writes it (the shift added, m/z
// the same bits: adding a shift of 0 turns only a -0 into +0), unchecked (the caller knows the
// masses finite). Both walks' additions wait on their own last, and the writes fill that wait.
// Returns whether every letter is whole; where one is not, what was written is not to be used.
template <int kCharges>
bool write_termini_sse2(const PeptideChemistry& tables, const unsigned char* letters, size_t n,
                        double n_start, double c_start, const PlainType& n_type,
                        const PlainType& c_type, TheoreticalIon* n_out, TheoreticalIon* c_out) {
  const ChargeStep& first = n_type.steps[0];
  const ChargeStep& second = n_type.steps[kCharges - 1];
  const __m128d protons = _mm_set_pd(second.protons, first.protons);
  const __m128d inverse = _mm_set_pd(second.inverse, first.inverse);
  int64_t n_word, c_word;
  std::memcpy(&n_word, n_type.header.bytes, sizeof n_word);
  std::memcpy(&c_word, c_type.header.bytes, sizeof c_word);
  const __m128d n_header = _mm_castsi128_pd(_mm_set1_epi64x(n_word));
  const __m128d c_header = _mm_castsi128_pd(_mm_set1_epi64x(c_word));
  __m128i words = _mm_set_epi64x(charge_word(second.charge), charge_word(first.charge));
  const __m128i one = _mm_set1_epi64x(1);
  unsigned char* no = reinterpret_cast<unsigned char*>(n_out);
  unsigned char* co = reinterpret_cast<unsigned char*>(c_out);
  const double* mono = tables.mono;
  bool whole = tables.whole[letters[n - 1]];
  double sn = n_start;
  double sc = c_start;
  auto store = [&](unsigned char* o, double m, __m128d header) {
    const __m128d mz = _mm_mul_pd(_mm_add_pd(_mm_set1_pd(m), protons), inverse);
    const __m128d w = _mm_castsi128_pd(words);
    if (kCharges == 2) {
      _mm_storeu_pd(reinterpret_cast<double*>(o), _mm_unpacklo_pd(mz, header));
      _mm_storeu_pd(reinterpret_cast<double*>(o + 16), _mm_move_sd(mz, w));
      _mm_storeu_pd(reinterpret_cast<double*>(o + 32), _mm_move_sd(w, header));
    } else {
      _mm_storeu_pd(reinterpret_cast<double*>(o), _mm_unpacklo_pd(mz, header));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 16), words);
    }
  };
  for (size_t i = 0; i + 1 < n; ++i) {
    const unsigned char a = letters[i];
    whole &= tables.whole[a];
    sn += mono[a];
    sc += mono[letters[n - 1 - i]];
    words = _mm_add_epi64(words, one);
    store(no, sn + n_type.shift, n_header);
    store(co, sc + c_type.shift, c_header);
    no += 24 * kCharges;
    co += 24 * kCharges;
  }
  return whole;
}
#endif

// Inlined, as is write_plain, into the series of a peptide: 85 of its 1,529 instructions a
// peptide under callgrind (b, y at 1+, 2+ of the bench's peptides).
template <bool kDelta>
__attribute__((always_inline)) inline bool write_plain_charges(const PlainType& t, bool exact,
                                                               TheoreticalIon* out) {
  if (exact) {
#if defined(__SSE2__)
    const bool bare = !kDelta && t.shift == 0.0;
    if (t.charges == 1) {
      return bare ? write_exact_sse2<kDelta, 1, true>(t, out)
                  : write_exact_sse2<kDelta, 1, false>(t, out);
    }
    if (t.charges == 2) {
      if (!kDelta && t.finite) {
        return bare ? write_exact_sse2<false, 2, true, false>(t, out)
                    : write_exact_sse2<false, 2, false, false>(t, out);
      }
      return bare ? write_exact_sse2<kDelta, 2, true>(t, out)
                  : write_exact_sse2<kDelta, 2, false>(t, out);
    }
#else
    if (t.charges == 1) return write_plain_type<kDelta, 1, true>(t, out);
    if (t.charges == 2) return write_plain_type<kDelta, 2, true>(t, out);
#endif
    return write_plain_type<kDelta, 0, true>(t, out);
  }
  return write_plain_type<kDelta, 0, false>(t, out);
}

__attribute__((always_inline)) inline bool write_plain(const PlainType& t, bool exact,
                                                       TheoreticalIon* out) {
  return t.deltas != nullptr ? write_plain_charges<true>(t, exact, out)
                             : write_plain_charges<false>(t, exact, out);
}

// Room the ion series keeps on each thread from one peptide to the next.
struct SeriesRoom {
  PlaceLosses places;
  std::vector<int> charges;       // the fragment charges when the options name none
  std::vector<ChargeStep> steps;  // of the last charges
  bool exact = true;              // every charge of steps a power of two
  std::vector<int> counts;
  std::vector<IonForm> forms;
  // For ion i (from 0) from each terminus: the partial sums of masses and of deltas.
  std::vector<double> n_sums, c_sums, n_deltas, c_deltas;
};

// The room of the calling thread.
SeriesRoom& series_room() {
  thread_local SeriesRoom room;
  return room;
}

// The index of type in kIonOrder (and PeptideChemistry::ion_made).
int ion_order(IonType type) {
  switch (type) {
    case IonType::a: return 0;
    case IonType::b: return 1;
    case IonType::c: return 2;
    case IonType::x: return 3;
    case IonType::y: return 4;
    case IonType::z: return 5;
  }
  return 1;
}

// The charge steps of charges into room, kept from one call to the next while the charges are
// the same.
__attribute__((always_inline)) inline void take_steps(const std::vector<int>& charges,
                                                      SeriesRoom* room) {
  bool same = room->steps.size() == charges.size();
  for (size_t c = 0; same && c < charges.size(); ++c) same = room->steps[c].charge == charges[c];
  if (same) return;
  room->steps.clear();
  room->exact = true;
  for (int z : charges) {
    room->steps.push_back(charge_step(z));
    room->exact = room->exact && room->steps.back().inverse != 0.0;
  }
}

// The partial sums of each terminus of n >= 2 residues into room, as fragment_masses adds
// them: the terminal group less (N) or plus (C) H, then the residues one by one from that end
// (residues(i, j) the masses of residues i and j, from 0, as a pair). The two run side by
// side.
template <typename Residues>
void sum_termini(double n_start, double c_start, size_t n, const Residues& residues,
                 SeriesRoom* room) {
  // Room only grows: what is past n - 1 is not read.
  if (room->n_sums.size() < n - 1) {
    room->n_sums.resize(n - 1);
    room->c_sums.resize(n - 1);
  }
  double* ns = room->n_sums.data();
  double* cs = room->c_sums.data();
  double sn = n_start;
  double sc = c_start;
  for (size_t i = 0; i + 1 < n; ++i) {
    const std::pair<double, double> r = residues(i, n - 1 - i);
    sn += r.first;
    sc += r.second;
    ns[i] = sn;
    cs[i] = sc;
  }
}

// What ions of type add to b or y, into *shift; the fault of a group the element table cannot
// weigh.
PeptideError type_shift(const PeptideChemistry& chemistry, IonType type, double* shift) {
  const int order = ion_order(type);
  *shift = chemistry.ion_shift[order];
  if (chemistry.ion_made[order]) return PeptideError();
  return fragment_shift(chemistry, type, false, shift);
}

// The shift of type into *shift where the element table weighs the groups the type needs;
// false where it does not (type_shift then tells why).
inline bool made_shift(const PeptideChemistry& chemistry, IonType type, double* shift) {
  const int order = ion_order(type);
  *shift = chemistry.ion_shift[order];
  return chemistry.ion_made[order];
}

// Empties *series for a series over ions: no ions or immonium entries, the chemistry's losses.
inline void start_series(const IonChemistry& ions, IonSeries* series) {
  series->ions.clear();
  series->immonium.clear();
  series->immonium_numbers.clear();
  if (series->losses != ions.losses) series->losses = ions.losses;
}

// The fragments of types without losses for a peptide of n residues, from the partial sums in
// room (and the deltas' when deltas), appended to *ions: one ion a number and charge, written
// straight into the list's room. On a fault the list is emptied. bounded: every partial sum
// is known to lie within 2e300 (see the series of a text), so that an ion whose shift lies
// within 1e300 is finite unchecked. Inlined into both series: 85 of the 1,327 instructions a
// peptide of the text's series under callgrind (b, y at 1+, 2+ of the bench's peptides).
__attribute__((always_inline)) inline PeptideError write_plain_types(
    const PeptideChemistry& chemistry, const std::vector<IonType>& types, size_t n, bool deltas,
    bool bounded, const SeriesRoom& room, IonList* ions) {
  const size_t nc = room.steps.size();
  for (IonType type : types) {
    double shift = 0.0;
    if (!made_shift(chemistry, type, &shift)) {
      const PeptideError unweighable = type_shift(chemistry, type, &shift);
      if (!unweighable.ok()) {
        ions->clear();
        return unweighable;
      }
    }
    if (n < 2) continue;
    const bool from_n = n_terminal(type);
    const size_t made = (n - 1) * nc;
    TheoreticalIon ion;
    ion.kind = IonKind::kFragment;
    ion.type = type;
    PlainType plain;
    plain.sums = from_n ? room.n_sums.data() : room.c_sums.data();
    plain.deltas = !deltas ? nullptr : from_n ? room.n_deltas.data() : room.c_deltas.data();
    plain.ions = n - 1;
    plain.shift = shift;
    plain.steps = room.steps.data();
    plain.charges = nc;
    plain.header = header_of(ion);
    plain.finite = bounded && !deltas && std::fabs(shift) <= 1e300;
    const bool finite = write_plain(plain, room.exact, ions->room(made));
    ions->extend(made);
    if (!finite) {
      ions->clear();
      return fragment_range_error(type);
    }
  }
  return PeptideError();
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
  start_series(ions, series);
  SeriesRoom& room = series_room();
  PlaceLosses& places = room.places;
  const std::vector<int>* fragment_charges = nullptr;
  const PeptideError planned =
      plan_series(ions, peptide, options, &room.charges, &fragment_charges, &places);
  if (!planned.ok()) return planned;
  const size_t n = peptide.residues.size();
  const std::vector<NeutralLoss>& table = *ions.losses;
  const size_t k = places.kinds.size();
  std::vector<int>& counts = room.counts;
  std::vector<IonForm>& forms = room.forms;
  if (k > 0) {
    counts.assign(k, 0);
    forms.resize(most_forms(k, options.max_losses));
  }
  take_steps(*fragment_charges, &room);
  const std::vector<ChargeStep>& steps = room.steps;
  const size_t nc = steps.size();

  // The partial sums of each terminus, and of the places' deltas (0 the N-terminus, n + 1 the
  // C-terminus) in the same order.
  const PeptideChemistry& chemistry = peptide_chemistry_of(peptide);
  const double h = chemistry.h.mono;
  const bool deltas = !peptide.deltas.empty();
  if (n >= 2) {
    const double* r = peptide.mono.data();
    sum_termini(peptide.n_term_mono - h, peptide.c_term_mono + h, n,
                [r](size_t i, size_t j) { return std::make_pair(r[i], r[j]); }, &room);
    if (deltas) {
      std::vector<double>& place = series->scratch;
      place.assign(n + 2, 0.0);
      for (const auto& [position, value] : peptide.deltas) {
        if (position < place.size()) place[position] = value;
      }
      if (room.n_deltas.size() < n - 1) {
        room.n_deltas.resize(n - 1);
        room.c_deltas.resize(n - 1);
      }
      double dn = place[0];
      double dc = place[n + 1];
      for (size_t i = 0; i + 1 < n; ++i) {
        dn += place[i + 1];
        dc += place[n - i];
        room.n_deltas[i] = dn;
        room.c_deltas[i] = dc;
      }
    }
  }
  if (k == 0) {
    const PeptideError fault =
        write_plain_types(chemistry, options.types, n, deltas, false, room, &series->ions);
    if (!fault.ok()) return fault;
  }
  for (size_t t = 0; k > 0 && t < options.types.size(); ++t) {
    const IonType type = options.types[t];
    double shift = 0.0;
    const PeptideError unweighable = type_shift(chemistry, type, &shift);
    if (!unweighable.ok()) {
      series->ions.clear();
      return unweighable;
    }
    if (n < 2) continue;
    const bool from_n = n_terminal(type);
    const double* sums = from_n ? room.n_sums.data() : room.c_sums.data();
    const double* held_deltas =
        !deltas ? nullptr : from_n ? room.n_deltas.data() : room.c_deltas.data();
    bool finite = true;
    // With losses: the forms of each ion (the counts of the carriers it holds allow them),
    // made once and written at every charge.
    for (size_t i = 0; i + 1 < n; ++i) {
      const double m = sums[i] + shift + (deltas ? held_deltas[i] : 0.0);
      finite &= std::isfinite(m);
      // N-terminal ion i + 1 holds places 0..i + 1; C-terminal ion i + 1 places n - i..n + 1.
      const size_t from = from_n ? 0 : n - i;
      const size_t to = from_n ? i + 2 : n + 2;
      for (size_t j = 0; j < k; ++j) {
        counts[j] = places.cumulative[to * k + j] - places.cumulative[from * k + j];
      }
      const size_t made =
          ion_forms(table, places, counts.data(), options.max_losses, m, forms.data());
      const int number = static_cast<int>(i + 1);
      TheoreticalIon* out = series->ions.room(made * nc);
      // Field by field: an ion copied whole from one just written field by field would be
      // read back before its parts reached memory.
      for (const ChargeStep& step : steps) {
        for (size_t f = 0; f < made; ++f) {
          out->mz = charged(step, forms[f].neutral);
          out->kind = IonKind::kFragment;
          out->type = type;
          out->loss[0] = forms[f].loss[0];
          out->loss[1] = forms[f].loss[1];
          out->number = number;
          out->charge = step.charge;
          ++out;
        }
      }
      series->ions.extend(made * nc);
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
      forms.resize(ion_forms(table, places, counts.data(), options.max_losses, mass,
                             forms.data()));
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

PeptideError ion_series(const IonChemistry& ions, const char* text, size_t length,
                        const IonOptions& options, IonSeries* series) {
  const ptx::Chemistry& chemistry = *ions.chemistry;
  const unsigned char* letters = reinterpret_cast<const unsigned char*>(text);
  const PeptideChemistry& tables = chemistry.data().peptide;
  // Plain fragments of plain letters, each whole, under terminal groups with no count below 0,
  // in a sequence short enough that its masses are certainly finite: read_peptide would read
  // it straight from the letter tables and accept it, its peptide only the letters' masses. So
  // the partial sums are taken from the text, the letters checked on the way; a letter that
  // is not whole sends the text to the full reading, which tells what it is.
  if (options.losses == LossChoice::kNone && !options.immonium && !options.precursor &&
      length > 0 && length <= tables.finite_length && tables.terms_whole &&
      chemistry.data().peptide_error.empty()) {
    SeriesRoom& room = series_room();
#if defined(__SSE2__)
    // The commonest series, one N-terminal and one C-terminal type (b and y) at one or two
    // charges that are powers of two, in one walk over the letters.
    const std::vector<int>* named = &options.charges;
    if (length >= 2 && options.types.size() == 2 &&
        n_terminal(options.types[0]) != n_terminal(options.types[1]) &&
        named->size() <= 2 && charges_as_named(options) &&
        most_ions(options, length, 0, named->size()) <= kMostIons &&
        std::fabs(tables.h.mono) <= 1e300) {
      take_steps(*named, &room);
      PlainType types[2];
      bool ready = room.exact;
      for (int t = 0; t < 2 && ready; ++t) {
        TheoreticalIon ion;
        ion.kind = IonKind::kFragment;
        ion.type = options.types[t];
        types[t].steps = room.steps.data();
        types[t].header = header_of(ion);
        ready = made_shift(tables, ion.type, &types[t].shift) &&
                std::fabs(types[t].shift) <= 1e300;
      }
      if (ready) {
        // The bounds as below: every mass finite.
        const size_t made = (length - 1) * named->size();
        start_series(ions, series);
        TheoreticalIon* out = series->ions.room(2 * made);
        const bool n_first = n_terminal(options.types[0]);
        const double h = tables.h.mono;
        const bool whole =
            named->size() == 2
                ? write_termini_sse2<2>(tables, letters, length, tables.n_term_mono - h,
                                        tables.c_term_mono + h, types[n_first ? 0 : 1],
                                        types[n_first ? 1 : 0], n_first ? out : out + made,
                                        n_first ? out + made : out)
                : write_termini_sse2<1>(tables, letters, length, tables.n_term_mono - h,
                                        tables.c_term_mono + h, types[n_first ? 0 : 1],
                                        types[n_first ? 1 : 0], n_first ? out : out + made,
                                        n_first ? out + made : out);
        if (whole) {
          series->ions.extend(2 * made);
          return PeptideError();
        }
      }
    }
#endif
    bool whole = tables.whole[letters[length - 1]];
    if (length >= 2) {
      const double h = tables.h.mono;
      const double* mono = tables.mono;
      sum_termini(tables.n_term_mono - h, tables.c_term_mono + h, length,
                  [mono, letters, &tables, &whole](size_t i, size_t j) {
                    whole &= tables.whole[letters[i]];
                    return std::make_pair(mono[letters[i]], mono[letters[j]]);
                  },
                  &room);
    }
    if (whole) {
      start_series(ions, series);
      const std::vector<int>* charges = &options.charges;
      if (!charges_as_named(options)) {
        const PeptideError planned = plan_charges(options, &room.charges, &charges);
        if (!planned.ok()) return planned;
      }
      if (most_ions(options, length, 0, charges->size()) > kMostIons) {
        return check_size(options, length, 0, charges->size());
      }
      take_steps(*charges, &room);
      // With every letter's mass and the terminal groups' at most B in size and length + 2 <=
      // 1e300 / B (finite_length), each partial sum adds up at most H (the H mass's size) and
      // 1e300: within 2e300 when H is within 1e300, and so is every ion of a shift within 1e300.
      const bool bounded = std::fabs(tables.h.mono) <= 1e300;
      return write_plain_types(tables, options.types, length, false, bounded, room,
                               &series->ions);
    }
  }
  // Anything else is read in full first, into a peptide whose room the thread keeps; it lets go
  // of the chemistry afterwards, so that a thread's room keeps no chemistry alive.
  thread_local Peptide peptide;
  PeptideError result = read_peptide(chemistry, text, length, &peptide);
  if (result.ok()) {
    result = ion_series(ions, peptide, options, series);
  } else {
    start_series(ions, series);
  }
  peptide.chemistry.reset();
  return result;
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
