// Isotope patterns over the element table's own isotopes: the distribution of a formula's
// isotopologues, aggregated by nucleon number.
//
// Each isotope counts with its rounded mass (floor(mass + 0.5)) as its nucleon number. A peak is
// the set of isotopologues whose nucleon numbers add up to the same whole number; its abundance
// is their total probability, with the abundances as read (so the pattern sums to the product
// over the elements of (abundance sum)^count, 1 for a clean table), and its mass their
// probability-weighted mean mass. A peak's place is its nucleon offset from the monoisotopic
// peak (every atom its element's first isotope): negative where an element's first isotope is
// not its lightest.
//
// Each element's distribution is raised to its count by repeated squaring, and the elements'
// powers are combined; after every step the tails are cut while what is cut stays below
// threshold x 2^-31 x 1e-10 of the whole, so every listed peak is within 1e-10 (relative) of
// the uncut pattern for formulas of fewer than 2^31 atoms. Peaks whose abundance, scaled to the
// whole, is 0 or below the smallest normal double (DBL_MIN) are never listed.
//
// These functions take user input: bad input comes back in the result, never as a fatal error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "chemistry/chemistry.h"

// The default threshold: peaks of at least a millionth of the whole are listed.
constexpr double kDefaultIsotopeThreshold = 1e-6;
// The widest element taken: its isotopes' nucleon numbers at most this far apart.
constexpr int kMaxIsotopeSpan = 100;

// The most work one pattern may take, measured as the sum over its elements of count x span^2
// (span: the nucleon numbers from the element's lightest isotope to its heaviest). A squaring
// costs the square of the distribution's width, and once the tails are cut that width grows
// with the pattern's standard deviation, at most span / 2 x sqrt(count) for one element: so
// count x span^2 is what the convolutions cost, where the number of atoms misses the span (a
// selenium atom costs 64 carbon atoms) and count x span the square root. A 40,000-residue
// protein of average composition (C 197,600, H 310,400, N 54,400, O 59,200, S 1,600) takes
// about 825,000; the isotope benchmark's 100,000 peptides at most 734. 2^21 leaves the protein
// room to be rich in sulphur or oxygen, and a pattern at the limit takes under half a second at
// threshold 0 (S131072 or Se32768), where S2147483647 ran for minutes and Se2147483647 longer.
constexpr int64_t kMaxIsotopeWork = int64_t{1} << 21;

struct IsotopePeak {
  int64_t peak;      // nucleon offset from the monoisotopic peak
  double mass;       // probability-weighted mean mass of the peak's isotopologues
  double abundance;  // their total probability, the abundances as read
};

enum class IsotopeError {
  kNone,
  kBadThreshold,      // the threshold is not a number from 0 to 1
  kReadInPart,        // the formula is read only up to `position` (as the weighing reads it)
  kUndefinedElement,  // the symbol at `position` (`length` letters) is not in the element table
  kNegativeCount,     // `element` has the count `count`, below 0
  kNoAbundance,       // the abundances of `element` sum to 0
  kWideElement,       // the nucleon numbers of `element`'s isotopes span more than kMaxIsotopeSpan
  kOutOfRange,        // the whole (or `element`'s abundance sum) is beyond a double's range
  kCountOutOfRange,   // the count of the symbol at `position` (`length` letters), or the sum of
                      // its counts, is outside the 32-bit range (as the weighing refuses it)
  kTooLarge,          // the formula's `work` is past kMaxIsotopeWork
  kMassOutOfRange,    // the peaks' masses are beyond a double from `element` on (its isotope
                      // masses times its count); -1: the listed peaks' masses are not finite
};

struct IsotopePattern {
  IsotopeError error = IsotopeError::kNone;
  size_t position = 0;  // kReadInPart: the characters read; kUndefinedElement and
                        // kCountOutOfRange: the symbol's offset
  size_t length = 0;    // kUndefinedElement and kCountOutOfRange: the symbol's letters
  int element = -1;     // the element errors: its place in the formula element list
  int64_t count = 0;    // kNegativeCount: the element's count
  int64_t work = 0;     // the sum of count x span^2 over the elements (once they are checked)
  double whole = 0.0;   // the sum of every isotopologue's abundance
  // The peaks whose abundance is at least threshold x whole (and at least DBL_MIN), lightest
  // first.
  std::vector<IsotopePeak> peaks;

  bool ok() const { return error == IsotopeError::kNone; }
};

// Computes patterns at one threshold (a fraction of the whole, from 0 to 1, subnormal ones
// included; below 1e-290 it lists every peak of at least 1e-290 of the whole, as far as a double
// holds one to 1e-9) and keeps each
// element's powers between calls, so that a stream of formulas with recurring counts costs a
// few convolutions each. It reads the formula element list as it stands at each call: an
// element whose isotope data were exchanged (swap_element_data) or rebuilt since is computed
// afresh. Not for use from two threads at once.
class CIsotopePatternCalculator {
 public:
  explicit CIsotopePatternCalculator(double threshold = kDefaultIsotopeThreshold);
  // A calculator over a built chemistry's element table (each calculator for one thread).
  CIsotopePatternCalculator(std::shared_ptr<const ptx::Chemistry> chemistry,
                            double threshold = kDefaultIsotopeThreshold);
  ~CIsotopePatternCalculator();
  CIsotopePatternCalculator(const CIsotopePatternCalculator&) = delete;
  CIsotopePatternCalculator& operator=(const CIsotopePatternCalculator&) = delete;

  // The pattern of a formula text (formula/formula.h). Makes the element table valid first.
  // A formula read only in part, naming an element the table lacks or with a count (or a sum of
  // counts) outside the 32-bit range is refused.
  IsotopePattern pattern_of_formula(const char* formula);
  // The pattern of an element multiplier list: one count per element of the formula element
  // list, as formula_to_multiplier_list gives it. The table must be valid (it is after any
  // formula mass or load_configuration).
  IsotopePattern pattern_of_counts(const int* counts);
  // What pattern_of_counts would refuse, and the whole, without computing the peaks: a caller
  // can check a batch before it writes any pattern.
  IsotopePattern check_counts(const int* counts);

  double threshold() const { return threshold_; }

 private:
  struct State;
  // Checks the threshold and every element counted, and sets the whole: false (with the error
  // in result) for a pattern that cannot be made. nucleons: the monoisotopic nucleon number.
  bool prepare(const int* counts, IsotopePattern& result, double& nucleons);
  double threshold_;
  std::unique_ptr<State> state_;
  std::shared_ptr<const ptx::Chemistry> chemistry_;
};

// One pattern, with a calculator of its own.
IsotopePattern isotope_pattern(const char* formula, double threshold = kDefaultIsotopeThreshold);
// One pattern over a built chemistry's element table. Safe from several threads at once.
IsotopePattern isotope_pattern(const ptx::Chemistry& chemistry, const char* formula,
                               double threshold = kDefaultIsotopeThreshold);
