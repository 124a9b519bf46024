// Isotope patterns of arbitrary formula text over the shipped element table: whatever the text,
// the result is a refusal or a pattern whose listed peaks have a positive abundance of at least
// threshold x whole (and at least DBL_MIN), ordered by peak with finite masses; and a calculator
// kept across inputs (its powers reused) gives exactly what a fresh one gives.
//
// Input: the first byte picks the threshold, the rest (up to a NUL) is the formula.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "chemconfig/element_table.h"
#include "common/settings.h"
#include "peptide/isotope_pattern.h"

namespace {

const double kThresholds[] = {kDefaultIsotopeThreshold, 0.0, 1e-308, 1e-3, 0.5, 1.0, 1e-12, 1e-100};
constexpr size_t kThresholdCount = sizeof kThresholds / sizeof kThresholds[0];
std::unique_ptr<CIsotopePatternCalculator> g_kept[kThresholdCount];

void fail(const char* what) {
  std::fprintf(stderr, "isotope_fuzz: %s\n", what);
  std::abort();
}

bool same(const IsotopePattern& a, const IsotopePattern& b) {
  if (a.error != b.error || a.position != b.position || a.length != b.length ||
      a.element != b.element || a.count != b.count || a.peaks.size() != b.peaks.size()) {
    return false;
  }
  if (a.ok() && std::memcmp(&a.whole, &b.whole, sizeof a.whole) != 0) return false;
  for (size_t k = 0; k < a.peaks.size(); ++k) {
    const IsotopePeak& x = a.peaks[k];
    const IsotopePeak& y = b.peaks[k];
    if (x.peak != y.peak || std::memcmp(&x.mass, &y.mass, sizeof x.mass) != 0 ||
        std::memcmp(&x.abundance, &y.abundance, sizeof x.abundance) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  put_params_dir(PTX_SHIPPED_PARAMS);
  ensure_elements_loaded();
  for (size_t i = 0; i < kThresholdCount; ++i) {
    g_kept[i] = std::make_unique<CIsotopePatternCalculator>(kThresholds[i]);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t which = data[0] % kThresholdCount;
  const double threshold = kThresholds[which];
  std::string formula(reinterpret_cast<const char*>(data + 1), size - 1);
  formula = formula.substr(0, formula.find('\0'));

  const IsotopePattern fresh = isotope_pattern(formula.c_str(), threshold);
  const IsotopePattern kept = g_kept[which]->pattern_of_formula(formula.c_str());
  if (!same(fresh, kept)) fail("a kept calculator differs from a fresh one");
  if (!fresh.ok()) {
    if (!fresh.peaks.empty()) fail("a refusal lists peaks");
    return 0;
  }
  if (!(fresh.whole >= DBL_MIN && fresh.whole <= DBL_MAX)) fail("the whole is out of range");
  if (fresh.work > kMaxIsotopeWork) fail("a pattern past the limit was made");
  for (size_t k = 0; k < fresh.peaks.size(); ++k) {
    const IsotopePeak& peak = fresh.peaks[k];
    if (!(peak.abundance > 0.0) || !(peak.abundance >= DBL_MIN)) fail("a peak below DBL_MIN");
    if (!(peak.abundance >= threshold * fresh.whole)) fail("a peak below the threshold");
    if (!std::isfinite(peak.mass)) fail("a peak's mass is not finite");
    if (k > 0 && !(peak.peak > fresh.peaks[k - 1].peak)) fail("peaks out of order");
  }
  return 0;
}
