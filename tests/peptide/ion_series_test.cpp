// The ion series against values computed by hand from the test configuration's isotopes: the
// losses of a phosphopeptide, an oxidised methionine (in brackets and as a variant letter), a
// 15N-labelled peptide and a SILAC lysine, whose NH3 losses lose 15N; immonium and precursor
// ions; the definitions' neutralLoss faults as warnings; every name read back into its fields.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "chemistry/chemistry.h"
#include "modification_fixture.h"
#include "peptide/ion_series.h"
#include "peptide/peptide.h"

namespace ptxtest {
namespace {

constexpr double kProton = 1.007276466621;
constexpr double kP31 = 30.97376199842;

// A composition weighed with the fixture's monoisotopic masses; n15 and c13 count the label
// isotopes.
struct Counts {
  int c, h, n, o, p = 0, s = 0, n15 = 0, c13 = 0;
  double mass() const {
    return c * kC12 + h * kH1 + n * kN14 + o * kO16 + p * kP31 + s * kS32 + n15 * kN15 +
           c13 * kC13;
  }
};

const char kMods[] = R"(
  <mod id="Phospho" formula="H1 O3 P1" type="standard"><site aa="S" neutralLoss="H3 O4 P1"/><site aa="T" neutralLoss="H3 O4 P1"/><site aa="Y"/></mod>
  <mod id="Oxidation" formula="O1" type="standard"><site aa="M" neutralLoss="C1 H4 O1 S1"/></mod>
  <mod id="Phospho by ref" type="standard"><site aa="S" ref="Phospho"/></mod>
  <mod id="Label:15N" type="standard" isotope="Nx" element="N"/>
  <mod id="Heavy K" formula="C-6 Cx6 N-2 Nx2" type="standard"><site aa="K"/></mod>
  <mod id="Faulty" formula="O1" type="standard"><site aa="W" neutralLoss="Xx1;H2 O1;;C1 H-2"/></mod>
  <mod id="Reagent" formula="C2 H3 N1 O1" type="standard"><site aa="S" neutralLoss="C2 H5 N1 O1"/></mod>
  <mod id="Grown" formula="C2 H3 N1 O1" type="standard" useMetabolicIsotope="1"><site aa="S" neutralLoss="C2 H5 N1 O1"/></mod>
)";

class IonSeriesTest : public ::testing::Test {
 protected:
  std::shared_ptr<const ptx::Chemistry> build(const ptx::Selection& selection) {
    const ptx::ConfigurationResult read =
        ptx::parse_configuration(modification_config(kMods), "ions");
    EXPECT_TRUE(read.ok());
    const ptx::ChemistryResult built = ptx::build_chemistry(*read.configuration, selection);
    EXPECT_TRUE(built.ok()) << (built.diagnostics.empty() ? "" : built.diagnostics[0].message);
    return built.chemistry;
  }
  // The series of sequence as name -> m/z.
  std::map<std::string, double> series(const std::shared_ptr<const ptx::Chemistry>& chemistry,
                                       const char* sequence, const IonOptions& options,
                                       IonSeries* out = nullptr) {
    Peptide peptide;
    const PeptideError read =
        read_peptide(*chemistry, sequence, std::strlen(sequence), &peptide);
    EXPECT_TRUE(read.ok()) << read.message;
    IonSeries ions;
    const PeptideError error = ion_series(*ion_chemistry(chemistry), peptide, options, &ions);
    EXPECT_TRUE(error.ok()) << error.message;
    std::map<std::string, double> named;
    for (const TheoreticalIon& ion : ions.ions) {
      const std::string name = ion_name(ions, ion);
      EXPECT_EQ(named.count(name), 0u) << name << " twice";
      named[name] = ion.mz;
    }
    if (out != nullptr) *out = ions;
    return named;
  }
};

struct Expected {
  const char* name;
  Counts counts;
  int charge;
};

void expect_series(const std::map<std::string, double>& got, const std::vector<Expected>& want) {
  for (const Expected& e : want) {
    SCOPED_TRACE(e.name);
    const auto found = got.find(e.name);
    ASSERT_NE(found, got.end());
    EXPECT_NEAR(found->second, (e.counts.mass() + e.charge * kProton) / e.charge, 1e-9);
  }
  EXPECT_EQ(got.size(), want.size());
}

// GS[Phospho]K: S and the C-terminal carboxyl lose H2O, K loses NH3, the phosphoserine H3PO4;
// b1 (G) loses nothing, and an ion loses at most as many H2O as it holds carriers.
TEST_F(IonSeriesTest, Phosphopeptide) {
  const auto chemistry = build(ptx::Selection());
  IonOptions options;
  options.charges = {1};
  options.losses = LossChoice::kAll;
  options.immonium = true;
  options.precursor = true;
  options.precursor_charges = {2};
  // G C2 H3 N1 O1, pS C3 H6 N1 O5 P1, K C6 H12 N2 O1; b = residues, y = residues + H2 O.
  const Counts b1{2, 3, 1, 1}, b2{5, 9, 2, 6, 1}, y1{6, 14, 2, 2}, y2{9, 20, 3, 7, 1};
  const Counts p{11, 23, 4, 8, 1};
  auto less = [](Counts c, int h, int n, int o, int p = 0) {
    c.h -= h;
    c.n -= n;
    c.o -= o;
    c.p -= p;
    return c;
  };
  expect_series(series(chemistry, "GS[Phospho]K", options),
                {{"b1", b1, 1},
                 {"b2", b2, 1},
                 {"b2-H2O", less(b2, 2, 0, 1), 1},
                 {"b2-H3PO4", less(b2, 3, 0, 4, 1), 1},
                 {"y1", y1, 1},
                 {"y1-H2O", less(y1, 2, 0, 1), 1},
                 {"y1-NH3", less(y1, 3, 1, 0), 1},
                 {"y2", y2, 1},
                 {"y2-H2O", less(y2, 2, 0, 1), 1},
                 {"y2-NH3", less(y2, 3, 1, 0), 1},
                 {"y2-H3PO4", less(y2, 3, 0, 4, 1), 1},
                 // Immonium: the residue less C O, plus a proton.
                 {"IG", Counts{1, 3, 1, 0}, 1},
                 {"IS[Phospho]", Counts{2, 6, 1, 4, 1}, 1},
                 {"IK", Counts{5, 12, 2, 0}, 1},
                 {"p^2", p, 2},
                 {"p-H2O^2", less(p, 2, 0, 1), 2},
                 {"p-NH3^2", less(p, 3, 1, 0), 2},
                 {"p-H3PO4^2", less(p, 3, 0, 4, 1), 2}});
  // Two losses: y2 holds two H2O carriers (S and the carboxyl), b2 one.
  options.max_losses = 2;
  options.immonium = false;
  options.precursor = false;
  const auto two = series(chemistry, "GS[Phospho]K", options);
  EXPECT_EQ(two.count("y2-H2O-H2O"), 1u);
  EXPECT_EQ(two.count("y2-H2O-NH3"), 1u);
  EXPECT_EQ(two.count("y2-NH3-H3PO4"), 1u);
  EXPECT_EQ(two.count("b2-H2O-H2O"), 0u);
  EXPECT_EQ(two.count("y1-NH3-NH3"), 0u);
  EXPECT_NEAR(two.at("y2-H2O-H2O"), less(y2, 4, 0, 2).mass() + kProton, 1e-9);
  // The choice of losses: standard ones only, the modifications' only.
  options.max_losses = 1;
  options.losses = LossChoice::kStandard;
  auto standard = series(chemistry, "GS[Phospho]K", options);
  EXPECT_EQ(standard.count("b2-H3PO4"), 0u);
  EXPECT_EQ(standard.count("b2-H2O"), 1u);
  options.losses = LossChoice::kModifications;
  auto modified = series(chemistry, "GS[Phospho]K", options);
  EXPECT_EQ(modified.count("b2-H3PO4"), 1u);
  EXPECT_EQ(modified.count("b2-H2O"), 0u);
  EXPECT_EQ(modified.count("y1-H2O"), 0u);
  // A site with a ref takes the referenced definition's first site's losses.
  auto by_ref = series(chemistry, "GS[Phospho by ref]K", options);
  EXPECT_EQ(by_ref.count("b2-H3PO4"), 1u);
}

// Methionine sulfoxide loses CH4OS, written in brackets or as the variant letter of a variable
// Oxidation; the fragment charges run to the precursor charge less 1.
TEST_F(IonSeriesTest, OxidisedMethionine) {
  ptx::Selection selection;
  selection.mode = "variable";
  selection.variable = {"Oxidation"};
  const auto chemistry = build(selection);
  IonOptions options;
  options.types = {IonType::b};
  options.losses = LossChoice::kModifications;
  options.immonium = true;
  options.precursor_charges = {3};
  // G C2 H3 N1 O1, M[Oxidation] C5 H9 N1 O2 S1.
  const Counts b2{7, 12, 2, 3, 0, 1};
  const Counts lost{6, 8, 2, 2, 0, 0};
  const std::vector<Expected> want = {{"b1", Counts{2, 3, 1, 1}, 1},
                                      {"b1^2", Counts{2, 3, 1, 1}, 2},
                                      {"b2", b2, 1},
                                      {"b2^2", b2, 2},
                                      {"b2-CH4OS", lost, 1},
                                      {"b2-CH4OS^2", lost, 2},
                                      {"IG", Counts{1, 3, 1, 0}, 1},
                                      {"IM[Oxidation]", Counts{4, 9, 1, 1, 0, 1}, 1},
                                      {"IK", Counts{5, 12, 2, 0}, 1}};
  expect_series(series(chemistry, "GM[Oxidation]K", options), want);
  expect_series(series(chemistry, "GmK", options), want);
}

// Under 15N metabolic labelling every residue nitrogen is 15N: NH3 lost from N and K is
// [15N1]H3; H2O keeps its natural oxygen.
TEST_F(IonSeriesTest, MetabolicLabelling) {
  ptx::Selection selection;
  selection.fixed = {"Label:15N"};
  const auto chemistry = build(selection);
  IonOptions options;
  options.types = {IonType::y};
  options.charges = {1};
  options.losses = LossChoice::kStandard;
  // y1 of GNK: K C6 H12 N2 O1 + H2 O, both nitrogens 15N.
  const Counts y1{6, 14, 0, 2, 0, 0, 2};
  const Counts y2{10, 20, 0, 4, 0, 0, 4};
  auto ammonia = [](Counts c) {
    c.h -= 3;
    c.n15 -= 1;
    return c;
  };
  auto water = [](Counts c) {
    c.h -= 2;
    c.o -= 1;
    return c;
  };
  // A definition's loss is relabelled like its formula: a reagent's nitrogen stays natural, the
  // one of a definition used as written is the cell's 15N.
  IonOptions mods;
  mods.types = {IonType::b};
  mods.charges = {1};
  mods.losses = LossChoice::kModifications;
  const auto reagent = series(chemistry, "S[Reagent]G", mods);
  const auto grown = series(chemistry, "S[Grown]G", mods);
  ASSERT_EQ(reagent.count("b1-C2H5NO"), 1u);
  ASSERT_EQ(grown.count("b1-C2H5[15N1]O"), 1u);
  const Counts natural{2, 5, 1, 1}, labelled{2, 5, 0, 1, 0, 0, 1};
  EXPECT_NEAR(reagent.at("b1") - reagent.at("b1-C2H5NO"), natural.mass(), 1e-9);
  EXPECT_NEAR(grown.at("b1") - grown.at("b1-C2H5[15N1]O"), labelled.mass(), 1e-9);
  expect_series(series(chemistry, "GNK", options),
                {{"y1", y1, 1},
                 {"y1-H2O", water(y1), 1},
                 {"y1-H3[15N1]", ammonia(y1), 1},
                 {"y2", y2, 1},
                 {"y2-H2O", water(y2), 1},
                 {"y2-H3[15N1]", ammonia(y2), 1}});
}

// A lysine a fixed label made 13C6 15N2: its NH3 loss is Nx1 H3, and its immonium ion loses
// 13C O.
TEST_F(IonSeriesTest, LabelledLysine) {
  ptx::Selection selection;
  selection.fixed = {"Heavy K"};
  const auto chemistry = build(selection);
  IonOptions options;
  options.types = {IonType::y};
  options.charges = {1};
  options.losses = LossChoice::kStandard;
  options.immonium = true;
  IonSeries ions;
  const auto got = series(chemistry, "GK", options, &ions);
  const Counts y1{0, 14, 0, 2, 0, 0, 2, 6};
  Counts ammonia = y1;
  ammonia.h -= 3;
  ammonia.n15 -= 1;
  Counts water = y1;
  water.h -= 2;
  water.o -= 1;
  expect_series(got, {{"y1", y1, 1},
                      {"y1-H2O", water, 1},
                      {"y1-H3[15N1]", ammonia, 1},
                      {"IG", Counts{1, 3, 1, 0}, 1},
                      {"IK[Heavy K]", Counts{0, 12, 0, 0, 0, 0, 2, 5}, 1}});
  bool labelled = false;
  for (const NeutralLoss& loss : *ions.losses) labelled = labelled || loss.formula == "H3 Nx1";
  EXPECT_TRUE(labelled);
}

// A neutralLoss that cannot be weighed (an undefined element, an empty item, a count below 0)
// is a warning and left out; the rest of the attribute is used.
TEST_F(IonSeriesTest, FaultyLossesAreWarnings) {
  const auto chemistry = build(ptx::Selection());
  const std::shared_ptr<const IonChemistry> ions = ion_chemistry(chemistry);
  const std::vector<ptx::Diagnostic>& warnings = ion_chemistry_warnings(*ions);
  ASSERT_EQ(warnings.size(), 3u);
  for (const ptx::Diagnostic& d : warnings) {
    EXPECT_EQ(d.code, ptx::code::kNeutralLossUnusable);
    EXPECT_EQ(d.severity, ptx::Severity::kWarning);
    EXPECT_EQ(d.place.id, "Faulty");
  }
  EXPECT_NE(warnings[0].message.find("Xx1"), std::string::npos) << warnings[0].message;
  IonOptions options;
  options.types = {IonType::b};
  options.charges = {1};
  options.losses = LossChoice::kModifications;
  const auto got = series(chemistry, "W[Faulty]GK", options);
  EXPECT_EQ(got.count("b1-H2O"), 1u);
  EXPECT_EQ(got.count("b2-H2O"), 1u);
  EXPECT_EQ(got.size(), 4u);  // b1, b2 and each less H2O
}

// Options out of range are refused at offset 0, and so is a peptide of another chemistry.
TEST_F(IonSeriesTest, OptionsOutOfRange) {
  const auto chemistry = build(ptx::Selection());
  Peptide peptide;
  ASSERT_TRUE(read_peptide(*chemistry, "GAKSTEDRK", 9, &peptide).ok());
  const auto ions = ion_chemistry(chemistry);
  IonSeries series;
  IonOptions bad_losses;
  bad_losses.max_losses = 3;
  IonOptions bad_charge;
  bad_charge.charges = {0};
  IonOptions bad_precursor;
  bad_precursor.precursor_charges = {-2};
  IonOptions too_many;  // 6 fragments of 2 types at a million charges, 3 forms each
  too_many.types = {IonType::b, IonType::y};
  too_many.max_charge = 1000000;
  too_many.losses = LossChoice::kStandard;
  for (const IonOptions* options : {&bad_losses, &bad_charge, &bad_precursor, &too_many}) {
    const PeptideError error = ion_series(*ions, peptide, *options, &series);
    EXPECT_EQ(error.status, PeptideStatus::kCountOutOfRange) << error.message;
    EXPECT_TRUE(series.ions.empty());
  }
  // A peptide read over another chemistry than the ion chemistry's is refused.
  const auto other = build(ptx::Selection());
  const PeptideError error = ion_series(*ion_chemistry(other), peptide, IonOptions(), &series);
  EXPECT_EQ(error.status, PeptideStatus::kUnknownResidue) << error.message;
}

// One ion chemistry shared by threads that each make the same series: the same ions as made on
// one thread (run under ThreadSanitizer, this also shows no race).
TEST_F(IonSeriesTest, SharedBetweenThreads) {
  const auto chemistry = build(ptx::Selection());
  const std::shared_ptr<const IonChemistry> shared = ion_chemistry(chemistry);
  IonOptions options;
  options.losses = LossChoice::kAll;
  options.max_losses = 2;
  options.immonium = true;
  options.precursor = true;
  const char* sequences[] = {"GS[Phospho]K", "PEPTIDEK", "M[Oxidation]NQRST", "GW[Faulty]K"};
  auto names = [&](const char* sequence) {
    Peptide peptide;
    IonSeries ions;
    std::string all;
    if (!read_peptide(*chemistry, sequence, std::strlen(sequence), &peptide).ok()) return all;
    if (!ion_series(*shared, peptide, options, &ions).ok()) return all;
    for (const TheoreticalIon& ion : ions.ions) all += ion_name(ions, ion) + " ";
    return all;
  };
  std::vector<std::string> expected;
  for (const char* s : sequences) expected.push_back(names(s));
  std::vector<std::vector<std::string>> got(4);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < got.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 50; ++round) {
        for (const char* s : sequences) got[t].push_back(names(s));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::vector<std::string>& one : got) {
    ASSERT_EQ(one.size(), 50 * expected.size());
    for (size_t i = 0; i < one.size(); ++i) EXPECT_EQ(one[i], expected[i % expected.size()]);
  }
}

double atom_mass(const MzpafAtom& atom) {
  const std::map<std::string, double> natural = {
      {"H", kH1}, {"C", kC12}, {"N", kN14}, {"O", kO16}, {"P", kP31}, {"S", kS32}};
  const std::map<std::string, double> isotopes = {{"15N", kN15}, {"13C", kC13}};
  if (atom.mass_number == 0) return natural.at(atom.symbol) * atom.count;
  return isotopes.at(std::to_string(atom.mass_number) + atom.symbol) * atom.count;
}

// Every name of the series of every kind reads back into its fields: the series letter, the
// number, the losses (whose atoms weigh the loss), the charge.
TEST_F(IonSeriesTest, NamesReadBack) {
  for (const ptx::Selection& selection : {ptx::Selection(), [] {
         ptx::Selection s;
         s.fixed = {"Label:15N"};
         return s;
       }()}) {
    const auto chemistry = build(selection);
    IonOptions options;
    options.types = {IonType::a, IonType::b, IonType::c, IonType::x, IonType::y, IonType::z};
    options.losses = LossChoice::kAll;
    options.max_losses = 2;
    options.immonium = true;
    options.precursor = true;
    options.precursor_charges = {2, 3};
    IonSeries ions;
    series(chemistry, "S[Phospho]TM[Oxidation]NQK", options, &ions);
    ASSERT_GT(ions.ions.size(), 100u);
    for (const TheoreticalIon& ion : ions.ions) {
      const std::string name = ion_name(ions, ion);
      SCOPED_TRACE(name);
      MzpafAnnotation a;
      std::string why;
      ASSERT_TRUE(read_mzpaf(name, &a, &why)) << why;
      EXPECT_EQ(a.charge, ion.charge);
      EXPECT_FALSE(a.has_error);
      switch (ion.kind) {
        case IonKind::kFragment:
          EXPECT_EQ(a.series, static_cast<char>(ion.type));
          EXPECT_EQ(a.number, ion.number);
          break;
        case IonKind::kImmonium:
          EXPECT_EQ(a.series, 'I');
          break;
        case IonKind::kPrecursor:
          EXPECT_EQ(a.series, 'p');
          break;
      }
      size_t losses = 0;
      for (int16_t loss : ion.loss) {
        if (loss < 0) continue;
        ASSERT_LT(losses, a.losses.size());
        double mass = 0.0;
        for (const MzpafAtom& atom : a.losses[losses]) mass += atom_mass(atom);
        EXPECT_NEAR(mass, (*ions.losses)[static_cast<size_t>(loss)].mono, 1e-9);
        ++losses;
      }
      EXPECT_EQ(losses, a.losses.size());
    }
  }
  // The residue of an immonium ion with its brackets, and the mass errors.
  const struct {
    const char* text;
    char series;
    int number, charge;
    const char* residue;
    double error;
    bool ppm;
  } cases[] = {
      {"IY[Phospho]", 'I', 0, 1, "Y[Phospho]", 0.0, false},
      {"y5-H2O^2/0.0012", 'y', 5, 2, "", 0.0012, false},
      {"b3/-1.5ppm", 'b', 3, 1, "", -1.5, true},
      {"p-H3PO4^2", 'p', 0, 2, "", 0.0, false},
      {"?", '?', 0, 1, "", 0.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    MzpafAnnotation a;
    std::string why;
    ASSERT_TRUE(read_mzpaf(c.text, &a, &why)) << why;
    EXPECT_EQ(a.series, c.series);
    EXPECT_EQ(a.number, c.number);
    EXPECT_EQ(a.charge, c.charge);
    EXPECT_EQ(a.residue, c.residue);
    EXPECT_DOUBLE_EQ(a.error, c.error);
    EXPECT_EQ(a.error_ppm, c.ppm);
  }
  for (const char* bad : {"", "b", "q3", "b3-", "b3^", "b3^0", "I", "IY[Phospho", "b3/x",
                          "b3-[15N1H3", "y2 "}) {
    MzpafAnnotation a;
    std::string why;
    EXPECT_FALSE(read_mzpaf(bad, &a, &why)) << bad;
    EXPECT_FALSE(why.empty());
  }
}

}  // namespace
}  // namespace ptxtest
