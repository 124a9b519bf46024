// Isotope patterns over configured element tables: hand-computed patterns, the peaks an element
// whose first isotope is not its lightest gives, abundances as read, large formulas against a
// plain atom-by-atom convolution, the calculator's kept powers, and the refusals.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "chemconfig/config_loader.h"
#include "chemconfig/element_table.h"
#include "formula/formula.h"
#include "peptide/isotope_pattern.h"
#include "peptide/peptide.h"
#include "support/child_process.h"
#include "support/config_fixture.h"
#include "tools/tool_fixture.h"

namespace ptxtest {
namespace {

// The pxchem test configuration's elements (H, C, N, O, S, P) with more before </elements>.
std::string config_with_elements(const std::string& extra) {
  std::string elements = ptxtest::kElements;
  elements.insert(elements.rfind("</elements>"), extra);
  return "<pxconfig>" + elements + kPlainAminoAcids + "</pxconfig>";
}

// Loads the configuration in a fresh process and runs body there.
::testing::AssertionResult with_config(const std::string& xml, const std::function<void()>& body) {
  return in_fresh_process([&] {
    use_config(xml);
    ensure_elements_loaded();
    body();
  });
}

struct ExpectedPeak {
  int64_t peak;
  double mass;
  double abundance;
};

void expect_peaks(const IsotopePattern& pattern, const std::vector<ExpectedPeak>& expected,
                  double tolerance = 1e-12) {
  ASSERT_TRUE(pattern.ok()) << static_cast<int>(pattern.error);
  ASSERT_EQ(pattern.peaks.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("peak " + std::to_string(i));
    EXPECT_EQ(pattern.peaks[i].peak, expected[i].peak);
    EXPECT_NEAR(pattern.peaks[i].mass, expected[i].mass, tolerance * expected[i].mass);
    EXPECT_NEAR(pattern.peaks[i].abundance, expected[i].abundance,
                tolerance * expected[i].abundance);
  }
}

// Worked by hand (every isotopologue enumerated, in exact fractions) from the test
// configuration's isotopes. C2 H6 O1 at threshold 0 lists every peak; at the default the
// fifth (2.6e-7 of the whole) and those after it go.
TEST(IsotopePattern, HandComputed) {
  const std::vector<ExpectedPeak> ethanol = {
      {0, 46.041864812199996, 0.9756627354527867},
      {1, 47.045322933894731, 0.022149945780234489},
      {2, 48.046293027139143, 0.0021421673469009645},
      {3, 49.049570336581581, 4.4886324975815975e-05},
      {4, 50.053161239709013, 2.6492452216417914e-07},
      {5, 51.059247656103892, 1.7053204798451347e-10},
      {6, 52.065455791636047, 4.7864682253994064e-14},
      {7, 53.071697288599076, 7.2508681027365626e-18},
      {8, 54.077952598226602, 6.2085505840034323e-22},
      {9, 55.084214939280344, 2.8421706502924148e-26},
      {10, 56.090481342399997, 5.428857704656328e-31},
  };
  EXPECT_TRUE(with_config(config_with_elements(""), [&] {
    expect_peaks(isotope_pattern("C1"), {{0, 12.0, 0.9893}, {1, 13.0033548378, 0.0107}});
    expect_peaks(isotope_pattern("C2 H6 O1", 0.0), ethanol);
    expect_peaks(isotope_pattern("C2 H6 O1"),
                 std::vector<ExpectedPeak>(ethanol.begin(), ethanol.begin() + 4));
    const IsotopePattern whole = isotope_pattern("C2 H6 O1");
    EXPECT_NEAR(whole.whole, 1.0, 1e-15);
    // The empty formula is one peak of mass 0 holding everything.
    expect_peaks(isotope_pattern(""), {{0, 0.0, 1.0}});
  }));
}

// Fe listed most abundant first, as the shipped configuration lists it: its 54Fe gives a peak
// two nucleons below the monoisotopic one, listed first; with two iron atoms, four below.
TEST(IsotopePattern, FirstIsotopeNotTheLightest) {
  const std::string fe =
      R"(<element symbol="Fe" valency="2"><isotope mass="55.9349375" abund="0.91754"/>)"
      R"(<isotope mass="53.9396105" abund="0.05845"/><isotope mass="56.935394" abund="0.02119"/>)"
      R"(<isotope mass="57.9332756" abund="0.00282"/></element>)";
  EXPECT_TRUE(with_config(config_with_elements(fe), [] {
    expect_peaks(isotope_pattern("Fe1"), {{-2, 53.9396105, 0.05845},
                                          {0, 55.9349375, 0.91754},
                                          {1, 56.935394, 0.02119},
                                          {2, 57.9332756, 0.00282}});
    const double a54 = 0.05845, a56 = 0.91754, a57 = 0.02119, a58 = 0.00282;
    expect_peaks(isotope_pattern("Fe2", 0.0),
                 {{-4, 2 * 53.9396105, a54 * a54},
                  {-2, 53.9396105 + 55.9349375, 2 * a54 * a56},
                  {-1, 53.9396105 + 56.935394, 2 * a54 * a57},
                  {0, (2 * a54 * a58 * (53.9396105 + 57.9332756) +
                       a56 * a56 * 2 * 55.9349375) / (2 * a54 * a58 + a56 * a56),
                   2 * a54 * a58 + a56 * a56},
                  {1, 55.9349375 + 56.935394, 2 * a56 * a57},
                  {2, (2 * a56 * a58 * (55.9349375 + 57.9332756) + a57 * a57 * 2 * 56.935394) /
                          (2 * a56 * a58 + a57 * a57),
                   2 * a56 * a58 + a57 * a57},
                  {3, 56.935394 + 57.9332756, 2 * a57 * a58},
                  {4, 2 * 57.9332756, a58 * a58}});
    const IsotopePattern heme = isotope_pattern("C34 H32 N4 O4 Fe1");
    ASSERT_TRUE(heme.ok());
    ASSERT_EQ(heme.peaks[0].peak, -2);
    ASSERT_EQ(heme.peaks[2].peak, 0);
    // Peak -2 is the one isotopologue with 54Fe and every other atom its first isotope.
    const double light = formula_monoisotopic_mass("C34 H32 N4 O4") + 53.9396105;
    EXPECT_NEAR(heme.peaks[0].mass, light, 1e-12 * light);
  }));
}

// Abundances are used as read: an element whose abundances sum to 0.8 gives a pattern of
// 0.8^count in all, and percentages give 100^count; the threshold is a fraction of that whole.
TEST(IsotopePattern, AbundancesAsRead) {
  const std::string elements =
      R"(<element symbol="Xa" valency="1"><isotope mass="10.0" abund="0.5"/>)"
      R"(<isotope mass="11.0" abund="0.3"/></element>)"
      R"(<element symbol="Cp" valency="4"><isotope mass="12.0" abund="98.93"/>)"
      R"(<isotope mass="13.0033548378" abund="1.07"/></element>)";
  EXPECT_TRUE(with_config(config_with_elements(elements), [] {
    const IsotopePattern xa = isotope_pattern("Xa2");
    expect_peaks(xa, {{0, 20.0, 0.25}, {1, 21.0, 0.30}, {2, 22.0, 0.09}});
    EXPECT_NEAR(xa.whole, 0.64, 1e-15);
    const IsotopePattern cp = isotope_pattern("Cp2");
    expect_peaks(cp, {{0, 24.0, 98.93 * 98.93},
                      {1, 25.0033548378, 2 * 98.93 * 1.07},
                      {2, 26.0067096756, 1.07 * 1.07}});
    EXPECT_NEAR(cp.whole, 10000.0, 1e-9);
    // 0.09 of 0.64 is 0.14 of the whole: listed at 0.14, not above.
    EXPECT_EQ(isotope_pattern("Xa2", 0.09 / 0.64 - 1e-12).peaks.size(), 3u);
    EXPECT_EQ(isotope_pattern("Xa2", 0.09 / 0.64 + 1e-12).peaks.size(), 2u);
  }));
}

// A peptide under 15N metabolic labelling (N exchanged with the single-isotope Nx): its pattern
// is that of its composition without nitrogen, every peak moved by the nitrogens' 15N mass; and
// against the unlabelled peptide (its N counted as Nx, which now carries natural nitrogen) the
// envelope sits the number of nitrogens higher in nucleons, and that many times the 15N-14N
// difference in mass.
TEST(IsotopePattern, LabelledPeptideShiftsByItsNitrogens) {
  const std::string nx =
      R"(<element symbol="Nx" valency="3"><isotope mass="15.0001088982" abund="1"/></element>)";
  std::string elements = ptxtest::kElements;
  elements.insert(elements.rfind("</elements>"), nx);
  const std::string xml = "<pxconfig>" + elements + "<aminoAcids>" + ptxtest::kResidues +
                          "</aminoAcids><modifications>"
                          R"(<mod id="15N" type="standard" isotope="Nx" element="N"/>)"
                          "</modifications></pxconfig>";
  EXPECT_TRUE(in_fresh_process([&] {
    use_config(xml);
    const char* fixed[] = {"15N"};
    load_configuration(fixed, 1, nullptr, 0, nullptr, 0);
    int n = -1, nx_at = -1;
    for (int i = 0; i < formula_elements.count; ++i) {
      if (std::string(formula_elements.symbols[i]) == "N") n = i;
      if (std::string(formula_elements.symbols[i]) == "Nx") nx_at = i;
    }
    ASSERT_GE(n, 0);
    ASSERT_GE(nx_at, 0);
    for (const char* sequence : {"PEPTIDEK", "GRAVYHWWNNQQK", "MCAK"}) {
      SCOPED_TRACE(sequence);
      Peptide peptide;
      ASSERT_TRUE(read_peptide(sequence, std::strlen(sequence), &peptide).ok());
      const PeptideComposition composition = peptide_composition(peptide);
      std::vector<int> labelled(composition.counts.begin(), composition.counts.end());
      const int nitrogens = labelled[static_cast<size_t>(n)];
      ASSERT_GT(nitrogens, 0);
      std::vector<int> without_n = labelled;
      without_n[static_cast<size_t>(n)] = 0;
      std::vector<int> unlabelled = without_n;
      unlabelled[static_cast<size_t>(nx_at)] = nitrogens;

      CIsotopePatternCalculator calculator;
      const IsotopePattern pattern = calculator.pattern_of_counts(labelled.data());
      const IsotopePattern rest = calculator.pattern_of_counts(without_n.data());
      const IsotopePattern natural = calculator.pattern_of_counts(unlabelled.data());
      ASSERT_TRUE(pattern.ok() && rest.ok() && natural.ok());
      ASSERT_EQ(pattern.peaks.size(), rest.peaks.size());
      for (size_t k = 0; k < pattern.peaks.size(); ++k) {
        EXPECT_EQ(pattern.peaks[k].peak, rest.peaks[k].peak);
        const double moved = rest.peaks[k].mass + nitrogens * 15.0001088982;
        EXPECT_NEAR(pattern.peaks[k].mass, moved, 1e-12 * moved);
        EXPECT_NEAR(pattern.peaks[k].abundance, rest.peaks[k].abundance,
                    1e-12 * rest.peaks[k].abundance);
      }
      const double shift = pattern.peaks[0].mass - natural.peaks[0].mass;
      EXPECT_NEAR(shift, nitrogens * (15.0001088982 - 14.0030740048), 1e-9);
      EXPECT_EQ(std::floor(pattern.peaks[0].mass + 0.5) - std::floor(natural.peaks[0].mass + 0.5),
                nitrogens);
      // The peptide's monoisotopic mass is the labelled pattern's peak 0.
      EXPECT_NEAR(pattern.peaks[0].mass, peptide_mass(peptide, false), 1e-9);
    }
  }));
}

// ---- Large formulas against the plain convolution --------------------------------------------

struct PlainPeak {
  double p = 0.0;
  double pm = 0.0;  // probability x mass
};

// The pattern atom by atom, with the abundances as read and nothing cut but entries that
// underflow (below 1e-280 at either end: far too small to move any listed peak).
std::map<int64_t, PlainPeak> plain_pattern(const std::map<std::string, int>& formula) {
  std::vector<PlainPeak> acc(1, PlainPeak{1.0, 0.0});
  int64_t origin = 0;
  for (const auto& [symbol, count] : formula) {
    int e = -1;
    for (int i = 0; i < formula_elements.count; ++i) {
      if (symbol == formula_elements.symbols[i]) e = i;
    }
    const double* masses = formula_elements.isotope_mass[e];
    const double* abundances = formula_elements.isotope_abundance[e];
    const int n = formula_elements.isotope_count[e];
    int64_t first = 0, lo = 0, hi = 0;
    for (int j = 0; j < n; ++j) {
      const int64_t a = static_cast<int64_t>(std::floor(masses[j] + 0.5));
      if (j == 0) first = lo = hi = a;
      lo = std::min(lo, a);
      hi = std::max(hi, a);
    }
    for (int atom = 0; atom < count; ++atom) {
      std::vector<PlainPeak> next(acc.size() + static_cast<size_t>(hi - lo));
      for (size_t k = 0; k < acc.size(); ++k) {
        for (int j = 0; j < n; ++j) {
          const size_t at = k + static_cast<size_t>(std::floor(masses[j] + 0.5) - lo);
          next[at].p += acc[k].p * abundances[j];
          next[at].pm += acc[k].pm * abundances[j] + acc[k].p * abundances[j] * masses[j];
        }
      }
      origin += lo - first;
      size_t begin = 0, end = next.size();
      while (end - begin > 1 && next[begin].p < 1e-280) ++begin;
      while (end - begin > 1 && next[end - 1].p < 1e-280) --end;
      acc.assign(next.begin() + static_cast<std::ptrdiff_t>(begin),
                 next.begin() + static_cast<std::ptrdiff_t>(end));
      origin += static_cast<int64_t>(begin);
    }
  }
  std::map<int64_t, PlainPeak> peaks;
  for (size_t k = 0; k < acc.size(); ++k) peaks[origin + static_cast<int64_t>(k)] = acc[k];
  return peaks;
}

std::string formula_text(const std::map<std::string, int>& formula) {
  std::string text;
  for (const auto& [symbol, count] : formula) {
    text += (text.empty() ? "" : " ") + symbol + std::to_string(count);
  }
  return text;
}

// Every listed peak within 1e-9 (relative) of the plain pattern, and every peak of the plain
// pattern at or above the threshold listed: a peptide, a small protein, a 5,000-residue
// protein (an averagine composition) and one of every element with large counts.
TEST(IsotopePattern, LargeFormulasMatchThePlainConvolution) {
  const std::vector<std::map<std::string, int>> formulas = {
      {{"C", 50}, {"H", 79}, {"N", 13}, {"O", 15}, {"S", 1}},
      {{"C", 1000}, {"H", 1570}, {"N", 270}, {"O", 300}, {"S", 10}, {"P", 2}},
      {{"C", 24692}, {"H", 38792}, {"N", 6789}, {"O", 7387}, {"S", 209}},
      {{"C", 3000}, {"H", 100}, {"N", 2000}, {"O", 1500}, {"S", 1100}},
  };
  EXPECT_TRUE(with_config(config_with_elements(""), [&] {
    for (const auto& formula : formulas) {
      const std::map<int64_t, PlainPeak> plain = plain_pattern(formula);
      double whole = 0.0;
      for (const auto& entry : plain) whole += entry.second.p;
      for (const double threshold : {kDefaultIsotopeThreshold, 1e-12}) {
        const std::string text = formula_text(formula);
        SCOPED_TRACE(text + " at " + std::to_string(threshold));
        const IsotopePattern pattern = isotope_pattern(text.c_str(), threshold);
        ASSERT_TRUE(pattern.ok());
        std::vector<int64_t> expected_peaks;
        for (const auto& [peak, value] : plain) {
          if (value.p >= threshold * whole) expected_peaks.push_back(peak);
        }
        std::vector<int64_t> listed;
        for (const IsotopePeak& peak : pattern.peaks) {
          listed.push_back(peak.peak);
          const auto it = plain.find(peak.peak);
          ASSERT_NE(it, plain.end()) << peak.peak;
          const double mass = it->second.pm / it->second.p;
          EXPECT_NEAR(peak.abundance, it->second.p, 1e-9 * it->second.p) << peak.peak;
          EXPECT_NEAR(peak.mass, mass, 1e-9 * mass) << peak.peak;
        }
        EXPECT_EQ(listed, expected_peaks);
      }
    }
    // At threshold 0 the protein lists its monoisotopic peak (3e-141 of the whole) and nothing
    // below 1e-290, where a double no longer holds an abundance to 1e-9.
    const std::string protein = formula_text(formulas[2]);
    const IsotopePattern all = isotope_pattern(protein.c_str(), 0.0);
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(all.peaks.front().peak, 0);
    for (const IsotopePeak& peak : all.peaks) EXPECT_GE(peak.abundance, 1e-290) << peak.peak;
  }));
}

// A calculator keeps each element's powers between formulas: a stream of formulas with counts
// below and above the kept range gives what a fresh calculator gives for each, to the last bit;
// and after two elements' data are exchanged it computes them afresh.
TEST(IsotopePattern, KeptPowersGiveFreshResults) {
  const std::string nx =
      R"(<element symbol="Nx" valency="3"><isotope mass="15.0001088982" abund="1"/></element>)";
  EXPECT_TRUE(with_config(config_with_elements(nx), [] {
    CIsotopePatternCalculator calculator;
    std::mt19937 random(18);
    for (int i = 0; i < 300; ++i) {
      const int big = i % 3 == 0 ? 5000 : 300;
      const std::string text = "C" + std::to_string(1 + random() % big) + " H" +
                               std::to_string(random() % big) + " N" +
                               std::to_string(random() % 40) + " O" +
                               std::to_string(random() % 60) + " S" + std::to_string(random() % 4);
      SCOPED_TRACE(text);
      const IsotopePattern kept = calculator.pattern_of_formula(text.c_str());
      const IsotopePattern fresh = isotope_pattern(text.c_str());
      ASSERT_TRUE(kept.ok());
      ASSERT_EQ(kept.peaks.size(), fresh.peaks.size());
      for (size_t k = 0; k < kept.peaks.size(); ++k) {
        EXPECT_EQ(kept.peaks[k].peak, fresh.peaks[k].peak);
        EXPECT_NEAR(kept.peaks[k].mass, fresh.peaks[k].mass, 1e-12 * fresh.peaks[k].mass);
        EXPECT_NEAR(kept.peaks[k].abundance, fresh.peaks[k].abundance,
                    1e-12 * fresh.peaks[k].abundance);
      }
    }
    const IsotopePattern before = calculator.pattern_of_formula("N10");
    ASSERT_EQ(swap_element_data("N", "Nx"), 0);
    const IsotopePattern after = calculator.pattern_of_formula("N10");
    ASSERT_GT(before.peaks.size(), 1u);
    expect_peaks(after, {{0, 150.001088982, 1.0}});
  }));
}

// ---- Refusals --------------------------------------------------------------------------------

// What the pattern cannot be made of comes back in the result, with where and which element.
TEST(IsotopePattern, Refusals) {
  const std::string elements =
      R"(<element symbol="Zr" valency="1"><isotope mass="90.0" abund="0"/></element>)"
      R"(<element symbol="Wd" valency="1"><isotope mass="10.0" abund="0.5"/>)"
      R"(<isotope mass="200.0" abund="0.5"/></element>)"
      R"(<element symbol="Pc" valency="1"><isotope mass="10.0" abund="99"/>)"
      R"(<isotope mass="11.0" abund="1"/></element>)"
      R"(<element symbol="Pm" valency="1"><isotope mass="20.0" abund="0.01"/></element>)"
      R"(<element symbol="Hv" valency="1"><isotope mass="1e308" abund="1"/></element>)"
      R"(<element symbol="Se" valency="2"><isotope mass="73.9224764" abund="0.0089"/>)"
      R"(<isotope mass="79.9165218" abund="0.4961"/><isotope mass="81.9166995" abund="0.0873"/>)"
      R"(</element>)";
  struct Case {
    const char* formula;
    double threshold;
    IsotopeError error;
    size_t position;
    size_t length;
    const char* element;
    int64_t count;
    int64_t work = 0;  // kTooLarge: the formula's size
  };
  // The counts the weighing refuses and the size past kMaxIsotopeWork come back at once
  // (S2147483647 would take hours, C99999999999 used to end the process).
  const Case cases[] = {
      {"C99999999999", 1e-6, IsotopeError::kCountOutOfRange, 0, 1, nullptr, 0, 0},
      {"C1 H2 C2147483647", 1e-6, IsotopeError::kCountOutOfRange, 6, 1, nullptr, 0, 0},
      {"H1 S2147483647", 0.0, IsotopeError::kTooLarge, 0, 0, nullptr, 0, 1 + 2147483647LL * 16},
      {"Se2147483647", 1e-6, IsotopeError::kTooLarge, 0, 0, nullptr, 0, 2147483647LL * 64},
      {"C2097152 H1", 1e-6, IsotopeError::kTooLarge, 0, 0, nullptr, 0, kMaxIsotopeWork + 1},
      {"Hv2", 1e-6, IsotopeError::kMassOutOfRange, 0, 0, "Hv", 0, 0},
      {"C2,H4", 1e-6, IsotopeError::kReadInPart, 2, 0, nullptr, 0},
      {"C2 H4 +", 1e-6, IsotopeError::kReadInPart, 6, 0, nullptr, 0},
      {"C2 Xx1", 1e-6, IsotopeError::kUndefinedElement, 3, 2, nullptr, 0},
      {"C2 H-2", 1e-6, IsotopeError::kNegativeCount, 0, 0, "H", -2},
      {"C2 Zr1", 1e-6, IsotopeError::kNoAbundance, 0, 0, "Zr", 0},
      {"Wd1", 1e-6, IsotopeError::kWideElement, 0, 0, "Wd", 0},
      {"Pc200", 1e-6, IsotopeError::kOutOfRange, 0, 0, nullptr, 0},
      {"C2", -0.1, IsotopeError::kBadThreshold, 0, 0, nullptr, 0},
      {"C2", 1.5, IsotopeError::kBadThreshold, 0, 0, nullptr, 0},
      {"C2", std::nan(""), IsotopeError::kBadThreshold, 0, 0, nullptr, 0},
  };
  const auto same_bounds = [](const IsotopePattern& a, const IsotopePattern& b) {
    EXPECT_EQ(a.error, b.error);
    EXPECT_EQ(a.position, b.position);
    EXPECT_EQ(a.length, b.length);
    EXPECT_EQ(a.work, b.work);
  };
  EXPECT_TRUE(with_config(config_with_elements(elements), [&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.formula);
      const IsotopePattern pattern = isotope_pattern(c.formula, c.threshold);
      EXPECT_EQ(pattern.error, c.error);
      EXPECT_TRUE(pattern.peaks.empty());
      if (c.error == IsotopeError::kTooLarge) {
        EXPECT_EQ(pattern.work, c.work);
      }
      if (c.error == IsotopeError::kReadInPart || c.error == IsotopeError::kUndefinedElement ||
          c.error == IsotopeError::kCountOutOfRange) {
        EXPECT_EQ(pattern.position, c.position);
        EXPECT_EQ(pattern.length, c.length);
      }
      if (c.element != nullptr) {
        ASSERT_GE(pattern.element, 0);
        EXPECT_STREQ(formula_elements.symbols[pattern.element], c.element);
      }
      if (c.error == IsotopeError::kNegativeCount) {
        EXPECT_EQ(pattern.count, c.count);
      }
    }
    // A whole that leaves the range on the way but ends inside it is taken: 100^160 overflows,
    // 0.01^100 brings it back to 1e120.
    const IsotopePattern back = isotope_pattern("Pc160 Pm100");
    ASSERT_TRUE(back.ok());
    EXPECT_NEAR(back.whole, 1e120, 1e108);
    double sum = 0.0;
    for (const IsotopePeak& peak : back.peaks) sum += peak.abundance;
    EXPECT_NEAR(sum, 1e120, 1e114);
    // At the limit the pattern is made: carbon spans one nucleon, so 2^21 atoms.
    const IsotopePattern at_limit = isotope_pattern("C2097151 H1");
    ASSERT_TRUE(at_limit.ok());
    EXPECT_EQ(at_limit.work, kMaxIsotopeWork);
    EXPECT_FALSE(at_limit.peaks.empty());
  }));
  // The same refusals over a built chemistry, whose weighing stops a build instead.
  ConfigDir dir(config_with_elements(elements));
  const ptx::ConfigurationResult read = ptx::read_configuration(dir.path().c_str());
  ASSERT_NE(read.configuration, nullptr);
  const ptx::ChemistryResult built = ptx::build_chemistry(*read.configuration, {});
  ASSERT_TRUE(built.ok());
  EXPECT_TRUE(with_config(config_with_elements(elements), [&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string("over a chemistry: ") + c.formula);
      same_bounds(isotope_pattern(*built.chemistry, c.formula, c.threshold),
                  isotope_pattern(c.formula, c.threshold));
    }
  }));
}

// No listed peak is 0 or subnormal once scaled to the whole: Tn's abundances sum to 1e-150, so
// Tn2's whole is 1e-300 and at threshold 0 its peaks 1 and 2 (2e-310 and 1e-320 of it) would be.
// A subnormal threshold is a threshold like any other: 1e-308 lists what 0 lists.
TEST(IsotopePattern, NoPeakBelowTheSmallestNormal) {
  const std::string tiny =
      R"(<element symbol="Tn" valency="1"><isotope mass="1.0" abund="1e-150"/>)"
      R"(<isotope mass="2.0" abund="1e-160"/></element>)";
  EXPECT_TRUE(with_config(config_with_elements(tiny), [&] {
    const IsotopePattern pattern = isotope_pattern("Tn2", 0.0);
    ASSERT_TRUE(pattern.ok()) << static_cast<int>(pattern.error);
    ASSERT_EQ(pattern.peaks.size(), 1u);
    EXPECT_EQ(pattern.peaks[0].peak, 0);
    EXPECT_GE(pattern.peaks[0].abundance, DBL_MIN);
    for (const char* formula : {"Tn2", "C100 H202 S3", "C2 H6 O1"}) {
      SCOPED_TRACE(formula);
      const IsotopePattern zero = isotope_pattern(formula, 0.0);
      const IsotopePattern subnormal = isotope_pattern(formula, 1e-308);
      ASSERT_TRUE(subnormal.ok());
      ASSERT_EQ(subnormal.peaks.size(), zero.peaks.size());
      for (size_t k = 0; k < zero.peaks.size(); ++k) {
        EXPECT_EQ(subnormal.peaks[k].peak, zero.peaks[k].peak);
        EXPECT_EQ(subnormal.peaks[k].abundance, zero.peaks[k].abundance);
        EXPECT_GE(zero.peaks[k].abundance, DBL_MIN);
      }
    }
  }));
}

}  // namespace
}  // namespace ptxtest
