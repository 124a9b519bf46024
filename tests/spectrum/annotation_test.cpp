// The annotation of synthetic spectra made from a peptide's theoretical ions with known errors,
// among noise peaks: exactly those errors, the intensity explained (a peak counted once), the
// b/y coverage, the choice among peaks in tolerance, and the mzPAF text of each peak.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "chemistry/chemistry.h"
#include "modification_fixture.h"
#include "peptide/ion_series.h"
#include "peptide/peptide.h"
#include "spectrum/spectrum.h"

namespace ptxtest {
namespace {

const char kMods[] = R"(
  <mod id="Phospho" formula="H1 O3 P1" type="standard"><site aa="S" neutralLoss="H3 O4 P1"/></mod>
)";

class AnnotationTest : public ::testing::Test {
 protected:
  AnnotationTest() {
    const ptx::ConfigurationResult read =
        ptx::parse_configuration(modification_config(kMods), "annotation");
    chemistry_ = ptx::build_chemistry(*read.configuration, ptx::Selection()).chemistry;
    ions_ = ion_chemistry(chemistry_);
  }
  Peptide peptide(const char* text) {
    Peptide p;
    EXPECT_TRUE(read_peptide(*chemistry_, text, std::strlen(text), &p).ok());
    return p;
  }
  // The ion of series named name.
  static const TheoreticalIon& ion(const IonSeries& series, const std::string& name) {
    for (const TheoreticalIon& i : series.ions) {
      if (ion_name(series, i) == name) return i;
    }
    ADD_FAILURE() << "no ion " << name;
    return series.ions[0];
  }
  std::shared_ptr<const ptx::Chemistry> chemistry_;
  std::shared_ptr<const IonChemistry> ions_;
};

// Peaks at chosen ions, each off by a known error in Th or ppm, and noise far from every ion.
TEST_F(AnnotationTest, KnownErrorsAndNoise) {
  const Peptide p = peptide("PES[Phospho]TIDEK");
  IonOptions options;
  options.precursor_charges = {2};
  options.losses = LossChoice::kAll;
  IonSeries series;
  ASSERT_TRUE(ion_series(*ions_, p, options, &series).ok());
  const struct {
    const char* name;
    double error_mz;   // added in Th
    double error_ppm;  // added in ppm of the theoretical m/z
    double intensity;
  } placed[] = {
      {"b2", 0.0012, 0.0, 100.0},     {"b3-H3PO4", -0.0008, 0.0, 40.0},
      {"y1", 0.0, 4.5, 300.0},        {"y3-H2O", 0.0, -9.0, 55.0},
      {"y5", 0.0015, 0.0, 220.0},     {"y6-NH3", 0.0, 12.0, 10.0},
  };
  MeasuredSpectrum spectrum;
  spectrum.charges = {2};
  double explained = 0.0;
  for (const auto& c : placed) {
    const double mz = ion(series, c.name).mz;
    spectrum.peaks.push_back({mz + c.error_mz + mz * c.error_ppm * 1e-6, c.intensity});
    explained += c.intensity;
  }
  // Noise: between the ions, more than 0.05 Th from any.
  double noise = 0.0;
  for (double mz = 150.25; mz < 1200.0; mz += 37.1) {
    bool clear = true;
    for (const TheoreticalIon& i : series.ions) clear = clear && std::fabs(i.mz - mz) > 0.05;
    if (!clear) continue;
    spectrum.peaks.push_back({mz, 7.0});
    noise += 7.0;
  }
  MatchTolerance tolerance;
  tolerance.value = 20.0;
  SpectrumMatch match;
  ASSERT_TRUE(match_spectrum(*ions_, p, spectrum, options, tolerance, &match).ok());
  ASSERT_EQ(match.peaks.size(), spectrum.peaks.size());
  for (size_t i = 0; i < sizeof placed / sizeof placed[0]; ++i) {
    SCOPED_TRACE(placed[i].name);
    ASSERT_EQ(match.peaks[i].size(), 1u);
    const PeakMatch& m = match.peaks[i][0];
    const TheoreticalIon& theoretical = match.series.ions[static_cast<size_t>(m.ion)];
    EXPECT_EQ(ion_name(match.series, theoretical), placed[i].name);
    const double expected = placed[i].error_mz + theoretical.mz * placed[i].error_ppm * 1e-6;
    EXPECT_NEAR(m.error_mz, expected, 1e-9);
    EXPECT_NEAR(m.error_ppm, expected / theoretical.mz * 1e6, 1e-6);
  }
  for (size_t i = sizeof placed / sizeof placed[0]; i < spectrum.peaks.size(); ++i) {
    EXPECT_TRUE(match.peaks[i].empty()) << spectrum.peaks[i].mz;
    EXPECT_EQ(peak_annotation(match, i, true), "?");
  }
  EXPECT_DOUBLE_EQ(match.total_intensity, explained + noise);
  EXPECT_DOUBLE_EQ(match.explained_intensity, explained);
  EXPECT_DOUBLE_EQ(match.explained_fraction, explained / (explained + noise));
  // Bonds of PESTIDEK: b2 covers 2, y1 bond 7, y5 bond 3; losses cover nothing.
  EXPECT_EQ(match.bonds, 7);
  EXPECT_EQ(match.bond_covered, (std::vector<char>{0, 1, 1, 0, 0, 0, 1}));
  EXPECT_EQ(match.bonds_covered, 3);
  EXPECT_DOUBLE_EQ(match.coverage, 3.0 / 7.0);
  EXPECT_EQ(peak_annotation(match, 0, false), "b2/0.0012");
  EXPECT_EQ(peak_annotation(match, 2, true), "y1/4.5ppm");
  EXPECT_EQ(peak_annotation(match, 3, true), "y3-H2O/-9.0ppm");
  // At 5 ppm the peaks 9 and 12 ppm off are not matched, nor b2 (0.0012 Th at m/z 227 is
  // 5.3 ppm), and explain nothing.
  tolerance.value = 5.0;
  ASSERT_TRUE(match_spectrum(*ions_, p, spectrum, options, tolerance, &match).ok());
  EXPECT_TRUE(match.peaks[0].empty());
  EXPECT_TRUE(match.peaks[3].empty());
  EXPECT_TRUE(match.peaks[5].empty());
  EXPECT_FALSE(match.peaks[1].empty());
  EXPECT_DOUBLE_EQ(match.explained_intensity, explained - 100.0 - 55.0 - 10.0);
  // In Da: 0.001 Th keeps the 4.5 ppm y1 (0.0007 Th) and drops b2 (0.0012).
  tolerance = MatchTolerance{0.001, false};
  ASSERT_TRUE(match_spectrum(*ions_, p, spectrum, options, tolerance, &match).ok());
  EXPECT_TRUE(match.peaks[0].empty());
  EXPECT_FALSE(match.peaks[2].empty());
}

// Of the peaks in tolerance the most intense is taken, of equally intense ones the closest; a
// peak that explains two ions counts once.
TEST_F(AnnotationTest, ChoiceAmongPeaksAndSharedPeaks) {
  const Peptide p = peptide("GAGK");
  IonOptions options;
  options.charges = {1, 2};
  options.types = {IonType::b};
  IonSeries series;
  ASSERT_TRUE(ion_series(*ions_, p, options, &series).ok());
  const double b2 = ion(series, "b2").mz;
  const double b3 = ion(series, "b3").mz;
  MeasuredSpectrum spectrum;
  spectrum.peaks = {{b2 - 0.004, 50.0}, {b2 + 0.002, 80.0}, {b2 + 0.001, 10.0},  // b2: 80
                    {b3 - 0.002, 30.0}, {b3 + 0.001, 30.0}};                     // b3: closest
  MatchTolerance tolerance{0.01, false};
  SpectrumMatch match;
  ASSERT_TRUE(match_spectrum(*ions_, p, spectrum, options, tolerance, &match).ok());
  EXPECT_TRUE(match.peaks[0].empty());
  ASSERT_EQ(match.peaks[1].size(), 1u);
  EXPECT_TRUE(match.peaks[2].empty());
  EXPECT_TRUE(match.peaks[3].empty());
  ASSERT_EQ(match.peaks[4].size(), 1u);
  EXPECT_NEAR(match.peaks[4][0].error_mz, 0.001, 1e-9);
  // One peak for two ions: its intensity counts once, its annotations are joined by ','.
  const double b1 = ion(series, "b1").mz;
  MeasuredSpectrum shared;
  shared.peaks = {{b1, 100.0}, {b1 + 1000.0, 100.0}};
  IonOptions twice = options;
  twice.types = {IonType::b, IonType::b};
  ASSERT_TRUE(match_spectrum(*ions_, p, shared, twice, tolerance, &match).ok());
  ASSERT_EQ(match.peaks[0].size(), 2u);
  EXPECT_EQ(peak_annotation(match, 0, false), "b1/0.0000,b1/0.0000");
  EXPECT_DOUBLE_EQ(match.explained_fraction, 0.5);
}

// Peaks in any order; a spectrum without peaks; peaks that are not finite are refused.
TEST_F(AnnotationTest, EdgesAndRefusals) {
  const Peptide p = peptide("GAK");
  IonOptions options;
  IonSeries series;
  ASSERT_TRUE(ion_series(*ions_, p, options, &series).ok());
  MeasuredSpectrum spectrum;
  spectrum.peaks = {{ion(series, "y2").mz, 5.0}, {ion(series, "b1").mz, 5.0}};
  MatchTolerance tolerance;
  SpectrumMatch match;
  ASSERT_TRUE(match_spectrum(*ions_, p, spectrum, options, tolerance, &match).ok());
  EXPECT_EQ(peak_annotation(match, 0, true), "y2/0.0ppm");
  EXPECT_EQ(peak_annotation(match, 1, true), "b1/0.0ppm");
  EXPECT_EQ(match.bonds_covered, 1);  // y2 and b1 both cover bond 1
  MeasuredSpectrum empty;
  ASSERT_TRUE(match_spectrum(*ions_, p, empty, options, tolerance, &match).ok());
  EXPECT_EQ(match.explained_fraction, 0.0);
  for (const SpectrumPeak bad : {SpectrumPeak{NAN, 1.0}, SpectrumPeak{100.0, INFINITY},
                                 SpectrumPeak{100.0, -1.0}}) {
    MeasuredSpectrum s;
    s.peaks = {bad};
    EXPECT_EQ(match_spectrum(*ions_, p, s, options, tolerance, &match).status,
              PeptideStatus::kMassOutOfRange);
  }
  // Tolerances as text.
  const struct {
    const char* text;
    bool ok;
    double value;
    bool ppm;
  } tolerances[] = {{"20ppm", true, 20, true}, {"20 ppm", true, 20, true},
                    {"0.02Da", true, 0.02, false}, {"0.5 th", true, 0.5, false},
                    {"20", false, 0, false}, {"-5ppm", false, 0, false},
                    {"0ppm", false, 0, false}, {"ppm", false, 0, false},
                    {"5 ppmx", false, 0, false}, {"nanppm", false, 0, false}};
  for (const auto& t : tolerances) {
    SCOPED_TRACE(t.text);
    MatchTolerance read;
    std::string why;
    ASSERT_EQ(read_tolerance(t.text, &read, &why), t.ok) << why;
    if (!t.ok) continue;
    EXPECT_DOUBLE_EQ(read.value, t.value);
    EXPECT_EQ(read.ppm, t.ppm);
  }
}

}  // namespace
}  // namespace ptxtest
