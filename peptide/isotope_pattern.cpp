// Isotope patterns: each element's distribution raised to its count by repeated squaring, the
// powers combined, the tails cut after every step.
//
// A distribution is normalised (its element's abundances divided by their sum), so that every
// intermediate sums to at most 1 and cutting is measured against the whole; the whole itself is
// the product of the abundance sums raised to the counts, applied to the listed peaks at the end.
// Beside each peak's probability p it carries d, the probability-weighted sum of the
// isotopologues' mass defects (mass minus nucleon number): the peak's mean mass is its nucleon
// number plus d / p, which keeps the mass exact to the last digits even for a large protein.
#include "peptide/isotope_pattern.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "chemconfig/element_table.h"
#include "chemistry/chemistry_data.h"
#include "chemistry/state.h"
#include "common/fatal_error.h"
#include "formula/formula.h"

using chemistry_state::st;

namespace {

// Entry k of p and d sits at the nucleon offset origin + k from the monoisotopic combination.
struct Distribution {
  int64_t origin = 0;
  std::vector<double> p;
  std::vector<double> d;

  size_t size() const { return p.size(); }
  bool empty() const { return p.empty(); }
};

// Counts below this keep their powers (computed once, from the next smaller kept power and one
// square); larger counts are made of a kept power and the squares of their higher bits.
constexpr int64_t kKeptCounts = 1024;
// What the kept powers may hold in all, in entries, so that a stream of unusual formulas cannot
// fill the memory (16 bytes an entry).
constexpr size_t kKeptEntries = size_t{1} << 22;

// What is cut after a step, as a fraction of the whole and of the threshold. A product loses at
// most what its factors lost and one cut, so an element's power n has lost at most n - 1 cuts,
// and the combination of E elements' powers at most E - 1 more; an element whose isotopes span
// no nucleon numbers is one entry, which is never cut. A pattern is made only within
// kMaxIsotopeWork, and an element with a span counts at least its count there (count x span^2),
// so at most 2^21 + E cuts go, E below 2^21 (no table is larger): with kCutPerStep below
// 1e-10 x 2^-22 of the threshold, what goes stays below 1e-10 of the smallest listed peak.
static_assert(kMaxIsotopeWork <= (int64_t{1} << 21), "kCutPerStep is set for this bound");
const double kCutPerStep = std::ldexp(1e-10, -22);

// The smallest abundance listed (of the whole) even at threshold 0: below it the products of a
// step reach the doubles' subnormal range, whose lost digits could exceed 1e-9 of a peak.
constexpr double kSmallestListed = 1e-290;

// The entries [*lo, *hi) of p[0..n) that stay when both tails are cut while what is cut stays
// within budget (of the whole); an entry that is 0 always goes from a tail, and the largest
// entry always stays.
void cut_range(const double* p, size_t n, double budget, size_t* lo_out, size_t* hi_out) {
  size_t lo = 0;
  size_t hi = n;
  double cut = 0.0;
  while (hi - lo > 1 && cut + p[lo] <= budget) cut += p[lo++];
  while (hi - lo > 1 && cut + p[hi - 1] <= budget) cut += p[--hi];
  *lo_out = lo;
  *hi_out = hi;
}

// Cuts both tails of a (cut_range).
void cut_tails(Distribution& a, double budget) {
  size_t lo = 0;
  size_t hi = 0;
  cut_range(a.p.data(), a.size(), budget, &lo, &hi);
  if (lo == 0 && hi == a.size()) return;
  a.p.erase(a.p.begin() + static_cast<std::ptrdiff_t>(hi), a.p.end());
  a.d.erase(a.d.begin() + static_cast<std::ptrdiff_t>(hi), a.d.end());
  a.p.erase(a.p.begin(), a.p.begin() + static_cast<std::ptrdiff_t>(lo));
  a.d.erase(a.d.begin(), a.d.begin() + static_cast<std::ptrdiff_t>(lo));
  a.origin += static_cast<int64_t>(lo);
}

// Four doubles, in one AVX2 register (or two SSE2 ones in the plain form). Only ever a local of
// multiply: passed to or returned from a function, its ABI would differ between the two forms.
typedef double Lanes __attribute__((vector_size(4 * sizeof(double))));

// The values with kPad zeros on each side, so that lanes may be read from any place from kPad
// before the first to kPad - 1 past the last (the lanes past an end multiply by 0).
constexpr size_t kPad = 8;
const double* padded(const std::vector<double>& values, std::vector<double>& room) {
  room.resize(values.size() + 2 * kPad);
  std::fill(room.begin(), room.begin() + kPad, 0.0);
  std::copy(values.begin(), values.end(), room.begin() + kPad);
  std::fill(room.end() - kPad, room.end(), 0.0);
  return room.data() + kPad;
}

// The products of a * b, entry by entry: entries k to k + 7 of the product are summed in lanes
// over a's entries in order, as the rows a[i] x b would add them into the product one after
// another (the same additions in the same order, 0 + x where a row starts; a lane before or
// past b's ends adds 0, which changes no value of a sum). Made so, no entry is stored until it
// is whole: adding row after row into the stored product read back each entry a place after
// the row before had stored it, which the processor cannot forward (about half of the
// convolutions' time went on those stalls); two blocks of four lanes a step, so that their
// additions do not wait for each other. In one hyperfine run over bench/isotopes_bench.sh's
// formulas, pxchem isotopes took 130 ms with it against 174 ms before. p (and d, when wanted)
// get room for a last block of eight past the n = na + nb - 1 entries.
// Made twice, for processors with AVX2 and for the others, and chosen once at start-up: four
// products an instruction instead of two. The sums are the same either way; neither form
// contracts them into fused multiply-adds, which AVX2 alone does not offer.
// The sanitizers' builds keep the plain form alone: the choice runs while the program is being
// linked at start-up, before ThreadSanitizer's runtime is ready for the code it instruments.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define PTX_PLAIN_VECTORS_ONLY
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer) || \
    __has_feature(memory_sanitizer)
#define PTX_PLAIN_VECTORS_ONLY
#endif
#endif
#ifdef PTX_PLAIN_VECTORS_ONLY
#define PTX_WIDE_VECTORS
#else
#define PTX_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#endif

constexpr size_t kBlock = 8;  // the entries of a step: two vectors of four

// Entries from to to (exclusive) of a * b: their probabilities into p[from..], when p is
// given, their defects into d[from..], when d is given; a block of eight may be written past
// to.
PTX_WIDE_VECTORS void multiply(const Distribution& a, const Distribution& b, size_t from,
                               size_t to, double* p, double* d) {
  static thread_local std::vector<double> room[2];
  const size_t na = a.size();
  const size_t nb = b.size();
  const double* bp = padded(b.p, room[0]);
  const double* bd = d != nullptr ? padded(b.d, room[1]) : nullptr;
  for (size_t k = from; k < to; k += kBlock) {
    // The rows that reach entries k to k + 7 (a lane beyond a row's reach reads a padding 0:
    // b's entry k - i lies from 7 before its first to 7 past its last).
    const size_t first = k + 1 >= nb ? k + 1 - nb : 0;
    const size_t last = std::min(na - 1, k + kBlock - 1);
    Lanes low_p = {0.0, 0.0, 0.0, 0.0};
    Lanes high_p = low_p;
    Lanes low_d = low_p;
    Lanes high_d = low_p;
    for (size_t i = first; i <= last; ++i) {
      const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(k) - static_cast<std::ptrdiff_t>(i);
      const double x = a.p[i];
      const Lanes ap = {x, x, x, x};
      Lanes low_b, high_b;
      std::memcpy(&low_b, bp + at, sizeof low_b);
      std::memcpy(&high_b, bp + at + 4, sizeof high_b);
      if (p != nullptr) {
        low_p += ap * low_b;
        high_p += ap * high_b;
      }
      if (d != nullptr) {
        const double y = a.d[i];
        const Lanes ad = {y, y, y, y};
        Lanes low_bd, high_bd;
        std::memcpy(&low_bd, bd + at, sizeof low_bd);
        std::memcpy(&high_bd, bd + at + 4, sizeof high_bd);
        low_d += ap * low_bd + ad * low_b;
        high_d += ap * high_bd + ad * high_b;
      }
    }
    if (p != nullptr) {
      std::memcpy(p + k, &low_p, sizeof low_p);
      std::memcpy(p + k + 4, &high_p, sizeof high_p);
    }
    if (d != nullptr) {
      std::memcpy(d + k, &low_d, sizeof low_d);
      std::memcpy(d + k + 4, &high_d, sizeof high_d);
    }
  }
}

// out = a * b, then its tails cut within budget. out must be neither a nor b. The product is
// made in room of this thread's that only grows, and what stays of it copied out once.
void convolve(const Distribution& a, const Distribution& b, double budget, Distribution& out) {
  static thread_local std::vector<double> product[2];
  const size_t n = a.size() + b.size() - 1;
  for (std::vector<double>& room : product) {
    if (room.size() < n + kBlock - 1) room.resize(n + kBlock - 1);
  }
  multiply(a, b, 0, n, product[0].data(), product[1].data());
  size_t lo = 0;
  size_t hi = 0;
  cut_range(product[0].data(), n, budget, &lo, &hi);
  out.origin = a.origin + b.origin + static_cast<int64_t>(lo);
  out.p.assign(product[0].begin() + static_cast<std::ptrdiff_t>(lo),
               product[0].begin() + static_cast<std::ptrdiff_t>(hi));
  out.d.assign(product[1].begin() + static_cast<std::ptrdiff_t>(lo),
               product[1].begin() + static_cast<std::ptrdiff_t>(hi));
}

// One element's data as the calculator took it, with the powers it keeps.
struct ElementPowers {
  // The element-table data these were made from; other data make them stale.
  const double* masses = nullptr;
  const double* abundances = nullptr;
  int isotopes = -1;

  IsotopeError error = IsotopeError::kNone;
  double abundance_sum = 0.0;
  double first_nucleon = 0.0;  // the first isotope's rounded mass
  int64_t span = 0;            // heaviest minus lightest nucleon number
  std::vector<Distribution> squares;  // squares[k]: the element to the power 2^k
  std::vector<Distribution> kept;     // kept[n]: to the power n, for n < kKeptCounts once made
  Distribution scratch[3];            // a large count's power: [2] its low part, when not kept
  // whole_powers[n]: abundance_sum to the power n, for n < kKeptCounts once computed (NaN
  // before): the same double std::pow gives, without its cost on every formula.
  std::vector<double> whole_powers;

  double abundance_power(int n) {
    if (n >= kKeptCounts) return std::pow(abundance_sum, n);
    if (whole_powers.empty()) {
      whole_powers.assign(static_cast<size_t>(kKeptCounts), std::numeric_limits<double>::quiet_NaN());
    }
    double& power = whole_powers[static_cast<size_t>(n)];
    if (std::isnan(power)) power = std::pow(abundance_sum, n);
    return power;
  }

  bool made_from(const FormulaElementList& table, int i) const {
    return masses == table.isotope_mass[i] && abundances == table.isotope_abundance[i] &&
           isotopes == table.isotope_count[i];
  }
};

}  // namespace

struct CIsotopePatternCalculator::State {
  double listed = 1.0;  // the smallest abundance listed, of the whole
  double budget = 0.0;
  std::vector<ElementPowers> elements;
  size_t kept_entries = 0;
  Distribution combined[2];
  std::vector<double> final_p;
  std::vector<double> final_d;
  std::vector<const Distribution*> powers;

  // Takes element i's isotopes from the table: its distribution (squares[0]) or its error.
  void take_element(const FormulaElementList& table, int i) {
    ElementPowers& e = elements[static_cast<size_t>(i)];
    for (const Distribution& k : e.kept) kept_entries -= k.size();
    e = ElementPowers{};
    e.masses = table.isotope_mass[i];
    e.abundances = table.isotope_abundance[i];
    e.isotopes = table.isotope_count[i];
    const int n = e.isotopes;
    double sum = 0.0;
    double lightest = 0.0;
    double heaviest = 0.0;
    for (int j = 0; j < n; ++j) {
      sum += e.abundances[j];
      const double nucleon = std::floor(e.masses[j] + 0.5);
      if (j == 0 || nucleon < lightest) lightest = nucleon;
      if (j == 0 || nucleon > heaviest) heaviest = nucleon;
    }
    e.abundance_sum = sum;
    if (n <= 0 || !(sum > 0.0)) {
      e.error = IsotopeError::kNoAbundance;
      return;
    }
    if (!std::isfinite(sum)) {
      e.error = IsotopeError::kOutOfRange;
      return;
    }
    if (!(heaviest - lightest <= kMaxIsotopeSpan)) {  // NaN and infinite masses too
      e.error = IsotopeError::kWideElement;
      return;
    }
    e.first_nucleon = std::floor(e.masses[0] + 0.5);
    e.span = static_cast<int64_t>(heaviest - lightest);
    Distribution base;
    base.origin = static_cast<int64_t>(lightest - e.first_nucleon);
    const size_t width = static_cast<size_t>(heaviest - lightest) + 1;
    base.p.assign(width, 0.0);
    base.d.assign(width, 0.0);
    for (int j = 0; j < n; ++j) {
      const double nucleon = std::floor(e.masses[j] + 0.5);
      const size_t k = static_cast<size_t>(nucleon - lightest);
      const double p = e.abundances[j] / sum;
      base.p[k] += p;
      base.d[k] += p * (e.masses[j] - nucleon);
    }
    cut_tails(base, 0.0);
    // Room for every square a count can need, so that references to them stay valid.
    e.squares.reserve(64);
    e.squares.push_back(std::move(base));
  }

  // The element to the power 2^k (0 <= k < 64).
  const Distribution& square(ElementPowers& e, int k) {
    while (static_cast<int>(e.squares.size()) <= k) {
      Distribution next;
      convolve(e.squares.back(), e.squares.back(), budget, next);
      e.squares.push_back(std::move(next));
    }
    return e.squares[static_cast<size_t>(k)];
  }

  // The element to the power n, 0 < n < kKeptCounts: kept[n], made from the power of n without
  // its lowest bit and one square; or in out when there is no room to keep it.
  const Distribution& kept_power(ElementPowers& e, int64_t n, Distribution& out) {
    if (e.kept.empty()) e.kept.resize(kKeptCounts);
    Distribution& slot = e.kept[static_cast<size_t>(n)];
    if (!slot.empty()) return slot;
    const int low = __builtin_ctzll(static_cast<unsigned long long>(n));
    const int64_t rest = n & (n - 1);
    if (rest == 0) return square(e, low);
    Distribution scratch;
    const Distribution& higher = kept_power(e, rest, scratch);
    const Distribution& bit = square(e, low);
    Distribution& target = kept_entries < kKeptEntries ? slot : out;
    convolve(higher, bit, budget, target);
    if (&target == &slot) kept_entries += slot.size();
    return target;
  }

  // The element to the power n, n >= 1.
  const Distribution& power(ElementPowers& e, int64_t n) {
    if (n < kKeptCounts) return kept_power(e, n, e.scratch[2]);
    const Distribution* result = nullptr;
    const int64_t low = n % kKeptCounts;
    if (low != 0) result = &kept_power(e, low, e.scratch[2]);
    int which = 0;
    for (int k = 10; (n >> k) != 0; ++k) {
      if (((n >> k) & 1) == 0) continue;
      const Distribution& bit = square(e, k);
      if (result == nullptr) {
        result = &bit;
        continue;
      }
      convolve(*result, bit, budget, e.scratch[which]);
      result = &e.scratch[which];
      which ^= 1;
    }
    return *result;
  }
};

CIsotopePatternCalculator::CIsotopePatternCalculator(double threshold)
    : threshold_(threshold), state_(std::make_unique<State>()) {
  if (threshold >= 0.0 && threshold <= 1.0) {
    state_->listed = std::max(threshold, kSmallestListed);
    state_->budget = state_->listed * kCutPerStep;
  }
}

CIsotopePatternCalculator::CIsotopePatternCalculator(
    std::shared_ptr<const ptx::Chemistry> chemistry, double threshold)
    : CIsotopePatternCalculator(threshold) {
  chemistry_ = std::move(chemistry);
}

CIsotopePatternCalculator::~CIsotopePatternCalculator() = default;

// The term whose count, or its symbol's running sum of counts, is outside the 32-bit range, as
// the weighing meets it: its symbol's place in result (kCountOutOfRange).
static void locate_count_out_of_range(const char* formula, IsotopePattern& result) {
  struct Finder {
    const char* text;
    IsotopePattern& result;
    bool found = false;
    std::vector<std::pair<std::string, int64_t>> sums;
  } finder{formula, result, false, {}};
  result.error = IsotopeError::kCountOutOfRange;
  result.position = 0;
  result.length = 0;
  formula_read_terms(
      formula,
      [](const FormulaTerm& term, void* context) {
        Finder& f = *static_cast<Finder*>(context);
        if (f.found) return;
        bool out = term.count_out_of_range;
        if (!out) {
          const std::string symbol(term.symbol, term.length);
          auto it = std::find_if(f.sums.begin(), f.sums.end(),
                                 [&](const auto& s) { return s.first == symbol; });
          if (it == f.sums.end()) it = f.sums.insert(f.sums.end(), {symbol, 0});
          it->second += term.count;
          out = it->second > INT32_MAX || it->second < INT32_MIN;
        }
        if (!out) return;
        f.found = true;
        f.result.position = static_cast<size_t>(term.symbol - f.text);
        f.result.length = term.length;
      },
      &finder);
}

IsotopePattern CIsotopePatternCalculator::pattern_of_formula(const char* formula) {
  std::optional<ptx::ChemistryReading> reading;
  if (chemistry_ != nullptr) reading.emplace(*chemistry_);
  IsotopePattern result;
  if (formula == nullptr) formula = "";
  ensure_elements_loaded();
  // One reading that never ends the process; the multiplier list below then refuses nothing.
  const FormulaReading read = formula_read_mass(formula, st().formula_elements.monoisotopic_mass);
  if (read.undefined_length != 0) {
    result.error = IsotopeError::kUndefinedElement;
    result.position = read.undefined;
    result.length = read.undefined_length;
    return result;
  }
  if (read.length != std::strlen(formula)) {
    result.error = IsotopeError::kReadInPart;
    result.position = read.length;
    return result;
  }
  if (read.out_of_range) {
    locate_count_out_of_range(formula, result);
    return result;
  }
  // The reading has refused all that the list would end the process for.
  int* counts = formula_to_multiplier_list(formula);
  result = pattern_of_counts(counts);
  checked_free(counts, "isotope pattern");
  return result;
}

IsotopePattern CIsotopePatternCalculator::check_counts(const int* counts) {
  std::optional<ptx::ChemistryReading> reading;
  if (chemistry_ != nullptr) reading.emplace(*chemistry_);
  IsotopePattern result;
  double nucleons = 0.0;
  prepare(counts, result, nucleons);
  return result;
}

// Lists one peak: its offset, its probability p and its summed mass defect d.
// A peak whose abundance, scaled to the whole, is 0 or subnormal is not listed (p is at least
// 1e-290, but the whole may be as small as DBL_MIN).
static void list_peak(int64_t peak, double p, double d, double nucleons, IsotopePattern& result) {
  const double abundance = p * result.whole;
  if (!(abundance >= std::numeric_limits<double>::min())) return;
  const double mass = nucleons + static_cast<double>(peak) + d / p;
  if (!std::isfinite(mass)) result.error = IsotopeError::kMassOutOfRange;
  // Written in place: a peak made apart and copied in was read back across its two stores,
  // which the processor cannot forward.
  IsotopePeak& listed = result.peaks.emplace_back();
  listed.peak = peak;
  listed.mass = mass;
  listed.abundance = abundance;
}

// Lists the peaks of a * b whose probability is at least listed: every probability first, then
// the defects from the first listed peak to the last alone (two thirds of the step's work is
// the defects, and most peaks are not listed). p and d are scratch.
static void list_product(const Distribution& a, const Distribution& b, double listed,
                         double nucleons, std::vector<double>& p, std::vector<double>& d,
                         IsotopePattern& result) {
  const size_t n = a.size() + b.size() - 1;
  p.resize(n + kBlock - 1);
  multiply(a, b, 0, n, p.data(), nullptr);
  size_t first = 0;
  while (first < n && !(p[first] >= listed)) ++first;
  if (first == n) return;
  size_t last = n - 1;
  while (!(p[last] >= listed)) --last;
  d.resize(n + kBlock - 1);
  multiply(a, b, first, last + 1, nullptr, d.data());
  for (size_t k = first; k <= last; ++k) {
    if (!(p[k] >= listed)) continue;
    list_peak(a.origin + b.origin + static_cast<int64_t>(k), p[k], d[k], nucleons, result);
  }
}

IsotopePattern CIsotopePatternCalculator::pattern_of_counts(const int* counts) {
  std::optional<ptx::ChemistryReading> reading;
  if (chemistry_ != nullptr) reading.emplace(*chemistry_);
  IsotopePattern result;
  double nucleons = 0.0;
  if (!prepare(counts, result, nucleons)) return result;
  const FormulaElementList& table = st().formula_elements;
  State& s = *state_;
  // The elements' powers, the longest last: it joins in the listing below, where only the
  // listed peaks get their defects. The others are combined into acc.
  std::vector<const Distribution*>& powers = s.powers;
  powers.clear();
  for (int i = 0; i < table.count; ++i) {
    if (counts[i] != 0) powers.push_back(&s.power(s.elements[static_cast<size_t>(i)], counts[i]));
  }
  const Distribution* last = nullptr;
  const Distribution* acc = nullptr;
  if (!powers.empty()) {
    const auto longest = std::max_element(
        powers.begin(), powers.end(),
        [](const Distribution* x, const Distribution* y) { return x->size() < y->size(); });
    last = *longest;
    powers.erase(longest);
  }
  int which = 0;
  for (const Distribution* power : powers) {
    if (acc == nullptr) {
      acc = power;
      continue;
    }
    convolve(*acc, *power, s.budget, s.combined[which]);
    acc = &s.combined[which];
    which ^= 1;
  }
  if (last == nullptr) {  // the empty formula: one peak of mass 0
    result.peaks.push_back(IsotopePeak{0, 0.0, 1.0});
    return result;
  }
  if (acc == nullptr) {
    for (size_t k = 0; k < last->size(); ++k) {
      const double p = last->p[k];
      if (p >= s.listed) {
        list_peak(last->origin + static_cast<int64_t>(k), p, last->d[k], nucleons, result);
      }
    }
  } else {
    result.peaks.reserve(std::min<size_t>(acc->size() + last->size() - 1, 32));
    list_product(*acc, *last, s.listed, nucleons, s.final_p, s.final_d, result);
  }
  if (!result.ok()) result.peaks.clear();  // a mass beyond a double: no peak at all
  return result;
}

bool CIsotopePatternCalculator::prepare(const int* counts, IsotopePattern& result,
                                        double& nucleons) {
  if (!(threshold_ >= 0.0 && threshold_ <= 1.0)) {
    result.error = IsotopeError::kBadThreshold;
    return false;
  }
  const FormulaElementList& table = st().formula_elements;
  State& s = *state_;
  if (s.elements.size() != static_cast<size_t>(std::max(table.count, 0))) {
    s.elements.assign(static_cast<size_t>(std::max(table.count, 0)), ElementPowers{});
    s.kept_entries = 0;
  }
  double whole = 1.0;
  int64_t work = 0;  // at most 2^31 x 100^2 an element, so no overflow over any table
  nucleons = 0.0;    // the monoisotopic combination's nucleon number
  for (int i = 0; i < table.count; ++i) {
    const int n = counts[i];
    if (n == 0) continue;
    result.element = i;
    if (n < 0) {
      result.error = IsotopeError::kNegativeCount;
      result.count = n;
      return false;
    }
    ElementPowers& e = s.elements[static_cast<size_t>(i)];
    if (!e.made_from(table, i)) s.take_element(table, i);
    if (e.error != IsotopeError::kNone) {
      result.error = e.error;
      return false;
    }
    whole *= e.abundance_power(n);
    nucleons += static_cast<double>(n) * e.first_nucleon;
    if (!std::isfinite(nucleons)) {
      result.error = IsotopeError::kMassOutOfRange;
      return false;
    }
    work += static_cast<int64_t>(n) * e.span * e.span;
  }
  result.element = -1;
  result.work = work;
  if (work > kMaxIsotopeWork) {
    result.error = IsotopeError::kTooLarge;
    return false;
  }
  if (!(whole >= std::numeric_limits<double>::min() &&
        whole <= std::numeric_limits<double>::max())) {
    // The product left the range on the way; its logarithm says whether the whole is in it.
    double log_whole = 0.0;
    for (int i = 0; i < table.count; ++i) {
      if (counts[i] != 0) {
        log_whole += counts[i] * std::log(s.elements[static_cast<size_t>(i)].abundance_sum);
      }
    }
    whole = std::exp(log_whole);
  }
  if (!(whole >= std::numeric_limits<double>::min() &&
        whole <= std::numeric_limits<double>::max())) {
    result.error = IsotopeError::kOutOfRange;
    return false;
  }
  result.whole = whole;
  return true;
}

IsotopePattern isotope_pattern(const char* formula, double threshold) {
  CIsotopePatternCalculator calculator(threshold);
  return calculator.pattern_of_formula(formula);
}

IsotopePattern isotope_pattern(const ptx::Chemistry& chemistry, const char* formula,
                               double threshold) {
  CIsotopePatternCalculator calculator(chemistry.shared_from_this(), threshold);
  return calculator.pattern_of_formula(formula);
}
