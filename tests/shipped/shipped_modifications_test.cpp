// The shipped modifications applied: each one as a fixed and as a variable modification, the
// pK values of modified residues, SILAC labelling, and 15N metabolic labelling with the other
// modifications. Every case loads the shipped file in a fresh process.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "chemconfig/config_document.h"
#include "chemconfig/config_loader.h"
#include "common/settings.h"
#include "formula/formula.h"
#include "modifications/modifications.h"
#include "residues/amino_acids.h"
#include "shipped/document_reading.h"
#include "shipped/reference_tables.h"
#include "support/child_process.h"

namespace {

using shipped::kNone;

const std::string kBanner = "ERROR MESSAGE";

// The isotope masses the labelling cases are worked out with (isotopes.tsv).
constexpr double kN14 = 14.00307400443;
constexpr double kN15 = 15.00010889888;
constexpr double kC12 = 12.0;
constexpr double kC13 = 13.00335483507;
constexpr double kH1 = 1.00782503223;
constexpr double kO16 = 15.99491461957;
constexpr double kNa23 = 22.9897692809;

double mono(const char* formula) { return formula_monoisotopic_mass(formula); }
double residue_mono(char c) { return mono(get_aa_composition(c)); }

const shipped::Residue& base(char c) {
  const shipped::Residue* r = shipped::find_residue(c);
  if (r == nullptr) ADD_FAILURE() << "no reference residue " << c;
  return r != nullptr ? *r : shipped::kResidues[0];
}

// Loads the shipped file with the given selection; variable modifications take part.
void load(std::vector<const char*> fixed, std::vector<const char*> variable) {
  put_params_dir(shipped::params_dir());
  put_search_mode("variable");
  ASSERT_EQ(load_configuration(fixed.data(), static_cast<int>(fixed.size()), variable.data(),
                               static_cast<int>(variable.size()), nullptr, 0),
            0);
}

// The formula a site adds: the modification's own, else the site's (the library carries a
// site's formula on to later sites without one; the shipped file gives every site its own).
std::string site_formula(const CXmlElement& mod, const CXmlElement& site) {
  if (shipped::has_attribute(mod, L"formula")) return shipped::attribute(mod, L"formula");
  return shipped::attribute(site, L"formula");
}

std::vector<const char*> every_id() {
  std::vector<const char*> ids;
  for (const auto& m : shipped::kReferenceModifications) ids.push_back(m.id);
  for (const char* id : shipped::kExtraModifications) ids.push_back(id);
  for (const auto& f : shipped::kSiteForms) ids.push_back(f.id);
  return ids;
}

std::string test_name(const ::testing::TestParamInfo<const char*>& info) {
  std::string name;
  for (const char* p = info.param; *p != '\0'; ++p) {
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  }
  return name + "_" + std::to_string(info.index);
}

class ShippedModification : public ::testing::TestWithParam<const char*> {};

// As a fixed modification: each residue site adds the formula to its residue, each terminal
// site replaces that terminal group; a site on C names the cysteine modification; a cyclic one
// changes no formula; the labelling one gives N the data of 15N. Nothing else changes.
void check_fixed(const char* id) {
  load({id}, {});
  const CXmlElement mod = shipped::find_definition(id);
  ASSERT_FALSE(mod.empty());
  std::set<char> changed;
  if (shipped::has_attribute(mod, L"isotope")) {
    EXPECT_EQ(shipped::attribute(mod, L"element"), "N");
    EXPECT_EQ(mono("N"), kN15);
    EXPECT_EQ(mono("Nx"), kN14);
    EXPECT_TRUE(metabolicLabelling);
    return;
  }
  const bool cyclic = shipped::attribute(mod, L"type") == "cyclic";
  const CXmlNodeList sites = mod.selectNodes(L"./site");
  bool n_term = false, c_term = false;
  for (int i = 0; i < sites.length(); ++i) {
    const CXmlElement site = sites.item(i).asElement();
    const std::string formula = site_formula(mod, site);
    const char aa = shipped::char_attribute(site, L"aa");
    const char term = shipped::char_attribute(site, L"term");
    SCOPED_TRACE(std::string("site ") + aa + (term ? std::string(1, term) : "") + " " + formula);
    if (cyclic) continue;
    if (term == 'n') {
      n_term = true;
      EXPECT_STREQ(get_n_term(), id);
      EXPECT_NEAR(mono(get_n_term_formula()), kH1 + mono(formula.c_str()), 1e-9);
    } else if (term == 'c') {
      c_term = true;
      EXPECT_STREQ(get_c_term(), id);
      EXPECT_NEAR(mono(get_c_term_formula()), kO16 + kH1 + mono(formula.c_str()), 1e-9);
    } else {
      changed.insert(aa);
      EXPECT_NEAR(residue_mono(aa), base(aa).mono + mono(formula.c_str()), 1e-6);
    }
  }
  bool names_cysteine = false;
  for (int i = 0; i < sites.length(); ++i) {
    const CXmlElement site = sites.item(i).asElement();
    names_cysteine = names_cysteine || (shipped::char_attribute(site, L"aa") == 'C' &&
                                        shipped::char_attribute(site, L"term") == '\0');
  }
  EXPECT_STREQ(get_cys_mod(), names_cysteine ? id : "unmodified");
  if (!n_term) {
    EXPECT_STREQ(get_n_term(), "Hydrogen");
  }
  if (!c_term) {
    EXPECT_STREQ(get_c_term(), "Free Acid");
  }
  for (const shipped::Residue& r : shipped::kResidues) {
    SCOPED_TRACE(std::string(1, r.symbol));
    if (changed.count(r.symbol) == 0) {
      EXPECT_NEAR(residue_mono(r.symbol), r.mono, 1e-6);
    }
    // The per-letter arrays follow the fixed modifications.
    EXPECT_EQ(aaMass[static_cast<unsigned char>(r.symbol)],
              formula_average_mass(get_aa_composition(r.symbol)));
  }
}

TEST_P(ShippedModification, AppliesAsFixed) {
  const char* id = GetParam();
  EXPECT_TRUE(ptxtest::in_fresh_process([id] { check_fixed(id); }));
}

// As a variable modification: each residue site defines the lower-case modified residue (base
// plus formula, named by the modification) and leaves the base alone; each site on any residue
// at a terminus sets that terminal mass. The new letters extend aaSymbols in site order.
void check_variable(const char* id) {
  load({}, {id});
  const CXmlElement mod = shipped::find_definition(id);
  ASSERT_FALSE(mod.empty());
  std::string symbols = "ABCDEFGHIKLMNPQRSTVWXYZ";
  double n_term = 0.0, c_term = 0.0;
  const CXmlNodeList sites = mod.selectNodes(L"./site");
  for (int i = 0; i < sites.length(); ++i) {
    const CXmlElement site = sites.item(i).asElement();
    const std::string formula = site_formula(mod, site);
    const char aa = shipped::char_attribute(site, L"aa");
    const char term = shipped::char_attribute(site, L"term");
    SCOPED_TRACE(std::string("site ") + aa + (term ? std::string(1, term) : "") + " " + formula);
    if (aa == '*') {
      (term == 'n' ? n_term : c_term) = (term == 'n' ? kH1 : kO16 + kH1) + mono(formula.c_str());
      continue;
    }
    const char symbol = static_cast<char>(std::tolower(static_cast<unsigned char>(aa)));
    symbols += symbol;
    const AminoAcid& record = aaTable[static_cast<unsigned char>(symbol)];
    EXPECT_EQ(record.symbol, symbol);
    EXPECT_STREQ(record.id, id);
    EXPECT_NEAR(residue_mono(symbol), base(aa).mono + mono(formula.c_str()), 1e-6);
    EXPECT_EQ(aaMass[static_cast<unsigned char>(symbol)],
              formula_average_mass(get_aa_composition(symbol)));
    EXPECT_NEAR(residue_mono(aa), base(aa).mono, 1e-6);
  }
  EXPECT_STREQ(aaSymbols, symbols.c_str());
  EXPECT_NEAR(variableNTermMass, n_term, 1e-9);
  EXPECT_NEAR(variableCTermMass, c_term, 1e-9);
}

TEST_P(ShippedModification, AppliesAsVariable) {
  const char* id = GetParam();
  EXPECT_TRUE(ptxtest::in_fresh_process([id] { check_variable(id); }));
}

// Whether a site formula of the definition id names Nx, the 15N label's isotope, as a whole
// symbol while the definition lacks useMetabolicIsotope: such a formula has no relabelling.
// Read in a fresh process, which prints "1" or "0".
bool names_label_isotope(const std::string& id) {
  const ptxtest::ChildResult child = ptxtest::run_in_child([&id] {
    load({}, {});
    const CXmlElement mod = shipped::find_definition(id);
    bool names = false;
    const CXmlNodeList sites = mod.selectNodes(L"./site");
    for (int i = 0; i < sites.length() && !shipped::has_attribute(mod, L"useMetabolicIsotope");
         ++i) {
      const std::string formula = site_formula(mod, sites.item(i).asElement());
      for (size_t at = 0; at < formula.size();) {
        size_t end = at;
        while (end < formula.size() && std::isalpha(static_cast<unsigned char>(formula[end]))) {
          ++end;
        }
        names = names || formula.compare(at, end - at, "Nx") == 0;
        at = end == at ? at + 1 : end;
      }
    }
    std::printf("%d", names ? 1 : 0);
  });
  EXPECT_EQ(child.exit_status, 0) << child.out;
  return child.out == "1";
}

// Under 15N metabolic labelling every modification still applies, fixed and variable, except
// those whose formulas name Nx as written (the 15N labels, SILAC or not): the labelling cannot
// rewrite them, and the load stops with the message naming the modification, the labelling
// and the isotope.
TEST_P(ShippedModification, AppliesUnderNitrogen15Labelling) {
  const std::string id = GetParam();
  if (id == shipped::kNitrogen15) return;
  const bool refused = names_label_isotope(id);
  const ptxtest::ChildResult child = ptxtest::run_in_child([&id] {
    put_params_dir(shipped::params_dir());
    put_search_mode("variable");
    const char* fixed[] = {shipped::kNitrogen15, id.c_str()};
    const char* variable[] = {id.c_str()};
    load_configuration(fixed, 2, variable, 1, nullptr, 0);
    // Every residue of the lists weighs, the modified ones included.
    for (const char* p = aaSymbolSources; *p != '\0'; ++p) {
      formula_average_mass(get_aa_composition(*p));
    }
    formula_monoisotopic_mass(get_n_term_formula());
    formula_monoisotopic_mass(get_c_term_formula());
  });
  if (refused) {
    EXPECT_EQ(child.exit_status, 1);
    EXPECT_NE(child.out.find(kBanner), std::string::npos) << child.out;
    EXPECT_NE(child.out.find("names 'Nx', the isotope of the labelling '" +
                             std::string(shipped::kNitrogen15) + "', which cannot rewrite it"),
              std::string::npos)
        << child.out;
  } else {
    EXPECT_EQ(child.exit_status, 0) << child.out;
    EXPECT_EQ(child.out.find(kBanner), std::string::npos) << child.out;
  }
}

// The 15N labels, SILAC or not, are the ones the labelling refuses.
TEST(ShippedNitrogen15, RefusesTheNitrogenLabels) {
  for (const char* id :
       {shipped::kSilacLysine, shipped::kSilacArginine, shipped::kSilacLysineArginine,
        "Label:13C(6)15N(2)", "Label:13C(6)15N(4)"}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(names_label_isotope(id));
  }
  EXPECT_FALSE(names_label_isotope("TMT6plex"));  // names Nx, used as written
}

INSTANTIATE_TEST_SUITE_P(EveryDefinition, ShippedModification, ::testing::ValuesIn(every_id()),
                         test_name);

// The pK values of a modified residue, the same through a fixed and a variable modification:
// a label changes none, a modification of the side chain takes its group away or, for a
// deamidation, gives the acid's.
TEST(ShippedModifiedResidues, PkValues) {
  const struct {
    const char* id;
    char residue;
    double pk[4];  // pkCterm, pkNterm, pkAside, pkBside
  } cases[] = {
      {shipped::kSilacLysine, 'K', {3.55, 7.50, kNone, 10.00}},
      {shipped::kSilacArginine, 'R', {3.55, 7.50, kNone, 12.00}},
      {"Carbamidomethyl", 'C', {3.55, 7.50, kNone, kNone}},
      {"Acetyl", 'K', {3.55, 7.50, kNone, kNone}},
      {"Phospho", 'Y', {3.55, 7.50, kNone, kNone}},
      {"Deamidated", 'N', {3.55, 7.50, 4.05, kNone}},
      {"Deamidated", 'Q', {3.55, 7.50, 4.45, kNone}},
      {"Oxidation", 'H', {3.55, 7.50, kNone, 5.98}},
      {"Methyl", 'E', {4.75, 7.70, kNone, kNone}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " on " + c.residue);
    const auto expect_pk = [&c](char symbol) {
      const unsigned char s = static_cast<unsigned char>(symbol);
      EXPECT_EQ(aaPkCterm[s], c.pk[0]);
      EXPECT_EQ(aaPkNterm[s], c.pk[1]);
      EXPECT_EQ(aaPkAside[s], c.pk[2]);
      EXPECT_EQ(aaPkBside[s], c.pk[3]);
    };
    EXPECT_TRUE(ptxtest::in_fresh_process([&] {
      load({c.id}, {});
      expect_pk(c.residue);
    }));
    EXPECT_TRUE(ptxtest::in_fresh_process([&] {
      load({}, {c.id});
      expect_pk(static_cast<char>(std::tolower(static_cast<unsigned char>(c.residue))));
    }));
  }
}

// SILAC: the labelled residues weigh the label, and a variable modification on a labelled
// residue starts from the labelled formula, on another residue from the configuration's.
TEST(ShippedSilac, VariableModificationsBuildOnTheLabelledResidues) {
  const double lys8 = 6 * (kC13 - kC12) + 2 * (kN15 - kN14);
  const double arg10 = 6 * (kC13 - kC12) + 4 * (kN15 - kN14);
  const double acetyl = 2 * kH1 + 2 * kC12 + kO16;
  const struct {
    const char* fixed;
    const char* site_residues;
    double lysine, arginine, acetyl_lysine;
  } cases[] = {
      {shipped::kSilacLysineArginine, "KR", base('K').mono + lys8, base('R').mono + arg10,
       base('K').mono + lys8 + acetyl},
      {shipped::kSilacLysine, "K", base('K').mono + lys8, base('R').mono,
       base('K').mono + lys8 + acetyl},
      // Heavy arginine only: acetyl-lysine starts from the configuration's lysine.
      {shipped::kSilacArginine, "R", base('K').mono, base('R').mono + arg10,
       base('K').mono + acetyl},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixed);
    EXPECT_TRUE(ptxtest::in_fresh_process([&c] {
      load({c.fixed}, {"Acetyl"});
      EXPECT_TRUE(silacLabelling);
      EXPECT_STREQ(siteResidues, c.site_residues);
      EXPECT_NEAR(residue_mono('K'), c.lysine, 1e-6);
      EXPECT_NEAR(residue_mono('R'), c.arginine, 1e-6);
      EXPECT_NEAR(residue_mono('k'), c.acetyl_lysine, 1e-6);
    }));
  }
}

// The Unimod labels, which Unimod lists with hidden specificities only, carry the sites labs
// search with: a fixed heavy label weighs its residue heavier by the label's delta mass
// (Unimod's, to 1e-4 Da) and leaves the other residues alone.
TEST(ShippedLabels, FixedLabelWeighsOnItsResidue) {
  const struct {
    const char* id;
    char residue;
    double delta;
  } cases[] = {
      {"Label:13C(6)15N(2)", 'K', 8.0142},
      {"Label:13C(6)15N(4)", 'R', 10.0083},
      {"Label:13C(6)", 'R', 6.0201},
      {"Label:2H(4)", 'K', 4.0251},
      {"GG", 'K', 114.0429},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " on " + c.residue);
    EXPECT_TRUE(ptxtest::in_fresh_process([&c] {
      load({c.id}, {});
      EXPECT_NEAR(residue_mono(c.residue) - base(c.residue).mono, c.delta, 1e-4);
      EXPECT_NEAR(residue_mono('G'), base('G').mono, 1e-9);
    }));
  }
}

// Carbamidomethyl, the fixed modification nearly every search names, alkylates C and leaves
// every peptide's N-terminal group alone; its N-terminal specificity is a definition of its own,
// for a variable search of over-alkylation or a fixed one where a lab wants it.
TEST(ShippedCarbamidomethyl, FixedChangesCysteineOnly) {
  EXPECT_TRUE(ptxtest::in_fresh_process([] {
    load({"Carbamidomethyl"}, {});
    EXPECT_STREQ(get_n_term(), "Hydrogen");
    EXPECT_STREQ(get_n_term_formula(), "H");
    EXPECT_STREQ(get_aa_composition('C'), "C5 H8 N2 O2 S1");
    EXPECT_STREQ(get_cys_mod(), "Carbamidomethyl");
  }));
  EXPECT_TRUE(ptxtest::in_fresh_process([] {
    load({}, {"Carbamidomethyl", shipped::kTerminalParts[0].id});
    EXPECT_STREQ(aaSymbols, "ABCDEFGHIKLMNPQRSTVWXYZc");
    EXPECT_NEAR(variableNTermMass, kH1 + mono("H3 C2 N1 O1"), 1e-9);
  }));
}

// 15N metabolic labelling, named last of the fixed modifications and applied first: the
// residues' own nitrogen weighs as 15N; a reagent's nitrogen (carbamidomethyl) stays natural;
// a formula used as written weighs its nitrogen as 15N (deamidation loses the protein's own)
// or keeps its sodium (Cation:Na) and its N/Nx pair (TMT6plex). The variable modifications'
// residues start from the labelled residues.
TEST(ShippedNitrogen15, LabelledAndNaturalNitrogen) {
  EXPECT_TRUE(ptxtest::in_fresh_process([] {
    load({"Carbamidomethyl", "Deamidated", shipped::kNitrogen15},
         {"Oxidation", "Cation:Na", "TMT6plex"});
    const double shift = kN15 - kN14;
    EXPECT_TRUE(metabolicLabelling);
    EXPECT_NEAR(residue_mono('K'), base('K').mono + 2 * shift, 1e-6);
    EXPECT_NEAR(residue_mono('C'), base('C').mono + shift + (3 * kH1 + 2 * kC12 + kN14 + kO16),
                1e-6);
    EXPECT_NEAR(residue_mono('N'), base('N').mono + 2 * shift + (-kH1 - kN15 + kO16), 1e-6);
    EXPECT_NEAR(residue_mono('Q'), base('Q').mono + 2 * shift + (-kH1 - kN15 + kO16), 1e-6);
    EXPECT_NEAR(residue_mono('m'), base('M').mono + shift + kO16, 1e-6);
    EXPECT_NEAR(residue_mono('d'), base('D').mono + shift + (kNa23 - kH1), 1e-6);
    EXPECT_NEAR(variableCTermMass, kO16 + kH1 + (kNa23 - kH1), 1e-9);
    const double tmt = 20 * kH1 + 8 * kC12 + 4 * kC13 + kN14 + kN15 + 2 * kO16;
    EXPECT_NEAR(residue_mono('k'), base('K').mono + 2 * shift + tmt, 1e-6);
    EXPECT_NEAR(variableNTermMass, kH1 + tmt, 1e-9);
  }));
}

}  // namespace
