// The peptide module's masses and compositions: a sequence weighs what its formula weighs,
// brackets weigh what the same definitions give as variable modifications, and bad input is
// refused with its offset.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/settings.h"
#include "formula/formula.h"
#include "modification_fixture.h"
#include "modifications/modifications.h"
#include "peptide/peptide.h"
#include "peptide_mods.h"
#include "support/child_process.h"
#include "support/config_fixture.h"

namespace ptxtest {
namespace {

class PeptideMassTest : public ::testing::Test {
 protected:
  PeptideMassTest() : config_(modification_config(kPeptideMods)) {}
  // In a fresh process: the configuration with the selection (variable ones in mode variable).
  void load(const std::vector<const char*>& fixed, const std::vector<const char*>& variable) {
    config_.use();
    put_search_mode("variable");
    load_with(fixed, variable);
  }
  ConfigDir config_;
};

Peptide read(const std::string& text) {
  Peptide peptide;
  const PeptideError error = read_peptide(text.data(), text.size(), &peptide);
  EXPECT_TRUE(error.ok()) << text << ": " << error.message;
  return peptide;
}

// A peptide's mass, m/z and composition against its whole formula written out by hand (the
// elements in the table's order H C N O S P Cx Nx): terminal groups, fixed modifications,
// variable letters, named brackets and B/X/Z.
TEST_F(PeptideMassTest, WeighsItsComposition) {
  const struct {
    std::vector<const char*> fixed;
    const char* sequence;
    const char* formula;
  } cases[] = {
      {{}, "GA", "H10 C5 N2 O3"},
      {{}, "G", "H5 C2 N1 O2"},
      {{}, "BXZ", "H25 C15 N3 O8"},  // D, L and E
      {{"Carbamidomethyl"}, "CG", "H13 C7 N3 O4 S1"},
      {{"Formyl"}, "GA", "H10 C6 N2 O4"},                   // the fixed N-terminal group
      {{"Formyl"}, "[Acetyl]-GA", "H12 C7 N2 O4"},          // replaced by the bracketed one
      {{}, "mK", "H23 C11 N3 O4 S1"},                       // the variable letter
      {{}, "M[Oxidation]K", "H23 C11 N3 O4 S1"},            // the same in brackets
      {{}, "GS[Phospho]-[Amidated]", "H12 C5 N3 O6 P1"},
      {{}, "D[Methyl ester]", "H9 C5 N1 O4"},               // the earlier site's formula
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sequence);
    EXPECT_TRUE(in_fresh_process([&] {
      load(c.fixed, {"Oxidation"});
      const Peptide peptide = read(c.sequence);
      const PeptideComposition composition = peptide_composition(peptide);
      EXPECT_EQ(composition_formula(composition), c.formula);
      EXPECT_NEAR(peptide_mass(peptide, false), formula_monoisotopic_mass(c.formula), 1e-9);
      EXPECT_NEAR(peptide_mass(peptide, true), formula_average_mass(c.formula), 1e-9);
      double mass = 0.0;
      ASSERT_TRUE(peptide_mass(c.sequence, std::strlen(c.sequence), false, &mass).ok());
      EXPECT_EQ(mass, peptide_mass(peptide, false));
      EXPECT_NEAR(peptide_mz(mass, 2), (mass + 2 * 1.007276466621) / 2, 1e-12);
    }));
  }
}

// A bracketed name is the variable modification's own chemistry: a residue in brackets weighs
// exactly what its variable letter weighs, and a bracketed terminus exactly the variable
// terminal mass, naturally and under 15N labelling (Amidated used as written, the others
// relabelled).
TEST_F(PeptideMassTest, BracketsWeighAsTheVariableModification) {
  for (const bool labelled : {false, true}) {
    SCOPED_TRACE(labelled ? "15N" : "natural");
    EXPECT_TRUE(in_fresh_process([&] {
      std::vector<const char*> fixed;
      if (labelled) fixed.push_back("Label:15N");
      load(fixed, {"Oxidation", "Phospho", "Acetyl", "Methyl ester"});
      const Peptide letters = read("mstykedG");
      const Peptide brackets = read(
          "M[Oxidation]S[Phospho]T[Phospho]Y[Phospho]K[Acetyl]E[Methyl ester]D[Methyl ester]G");
      ASSERT_EQ(brackets.residues, "MSTYKEDG");
      for (size_t i = 0; i < letters.mono.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(brackets.mono[i], letters.mono[i]);
        EXPECT_EQ(brackets.average[i], letters.average[i]);
      }
      EXPECT_EQ(composition_formula(peptide_composition(brackets)),
                composition_formula(peptide_composition(letters)));
      const Peptide n_term = read("[Acetyl]-G");
      EXPECT_EQ(n_term.n_term_mono, variableNTermMass);
      const Peptide c_term = read("G-[Methyl ester]");
      EXPECT_EQ(c_term.c_term_mono, variableCTermMass);
    }));
  }
  // Amidated as the variable C-terminal one, under labelling: used as written.
  EXPECT_TRUE(in_fresh_process([&] {
    load({"Label:15N"}, {"Amidated"});
    EXPECT_EQ(read("G-[Amidated]").c_term_mono, variableCTermMass);
  }));
}

// A mass delta adds to the monoisotopic and the average mass alike, on a residue or a
// terminus, and several brackets add up.
TEST_F(PeptideMassTest, MassDeltas) {
  EXPECT_TRUE(in_fresh_process([&] {
    load({}, {});
    const double mono = peptide_mass(read("PEPMK"), false);
    const double average = peptide_mass(read("PEPMK"), true);
    const struct {
      const char* text;
      double delta;
    } cases[] = {
        {"PEPM[+15.9949]K", 15.9949},
        {"PEPM[-18.0106]K", -18.0106},
        {"[+42.0106]-PEPMK", 42.0106},
        {"PEPMK-[-0.984]", -0.984},
        {"P[+1][+2.5]EPM[-.5]K", 3.0},
        {"PEPMK[+1e-3]", 0.001},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.text);
      const Peptide peptide = read(c.text);
      EXPECT_NEAR(peptide_mass(peptide, false), mono + c.delta, 1e-9);
      EXPECT_NEAR(peptide_mass(peptide, true), average + c.delta, 1e-9);
      EXPECT_NEAR(peptide_composition(peptide).delta_mono, c.delta, 1e-12);
    }
  }));
}

// Every refusal, with the offset of the character at fault, and nothing ends the process.
TEST_F(PeptideMassTest, RefusesBadInputWithItsOffset) {
  const struct {
    const char* text;
    PeptideStatus status;
    size_t offset;
    const char* message;
  } cases[] = {
      {"", PeptideStatus::kEmptySequence, 0, "empty sequence"},
      {"[Acetyl]-", PeptideStatus::kEmptySequence, 9, "empty sequence"},
      {"PEPJK", PeptideStatus::kUnknownResidue, 3,
       "'J' is not a residue symbol (aaSymbols: ABCDEFGHIKLMNPQRSTVWXYZm)"},
      {"PEP K", PeptideStatus::kUnknownResidue, 3,
       "a space is not a residue symbol (aaSymbols: ABCDEFGHIKLMNPQRSTVWXYZm)"},
      {"PEPK-", PeptideStatus::kUnknownResidue, 4,
       "'-' is not a residue symbol (aaSymbols: ABCDEFGHIKLMNPQRSTVWXYZm)"},
      {"PEPK-[Amidated]G", PeptideStatus::kAfterCTerminus, 15,
       "'G' follows the C-terminal modification, which ends the sequence"},
      {"[Acetyl]PEPK", PeptideStatus::kMisplacedBracket, 0,
       "a modification before the first residue needs '-' after it ([NAME]-PEPTIDE for the "
       "N-terminus)"},
      {"PEPM[Oxidation", PeptideStatus::kUnclosedBracket, 4, "'[' without its ']'"},
      {"[Acetyl-PEPK", PeptideStatus::kUnclosedBracket, 0, "'[' without its ']'"},
      {"PEPM[]K", PeptideStatus::kEmptyBracket, 4, "empty brackets"},
      {"PEPM[Oxidaton]K", PeptideStatus::kUnknownModification, 4,
       "no modification 'Oxidaton' in the configuration"},
      {"PEPM[oxidation]K", PeptideStatus::kUnknownModification, 4,
       "no modification 'oxidation' in the configuration"},
      {"PEPK[Oxidation]", PeptideStatus::kNoFormulaForSite, 4,
       "modification 'Oxidation' has no site for residue 'K'"},
      {"[Oxidation]-PEPK", PeptideStatus::kNoFormulaForSite, 0,
       "modification 'Oxidation' has no site for the N-terminus"},
      {"PEPK-[Acetyl]", PeptideStatus::kNoFormulaForSite, 5,
       "modification 'Acetyl' has no site for the C-terminus"},
      {"PEPK[Bare]", PeptideStatus::kNoFormulaForSite, 4,
       "modification 'Bare' gives no formula for residue 'K'"},
      {"PEPK[Unweighable]", PeptideStatus::kUnknownElement, 4,
       "the formula 'C6 H12 N2 O1 Xx1' names 'Xx', which the element table lacks"},
      {"PEPm[Oxidation]K", PeptideStatus::kNoFormulaForSite, 4,
       "modification 'Oxidation' has no site for residue 'm'"},
      {"PEPK[Dangling]", PeptideStatus::kUnusableDefinition, 4,
       "modification 'Dangling': site 1 refers to the modification 'Nowhere', which is not "
       "defined"},
      {"PEPM[+abc]K", PeptideStatus::kBadDelta, 4, "the mass delta '+abc' is not a number"},
      {"PEPM[+1.5x]K", PeptideStatus::kBadDelta, 4, "the mass delta '+1.5x' is not a number"},
      {"PEPM[-inf]K", PeptideStatus::kBadDelta, 4, "the mass delta '-inf' is not a number"},
      {"PEPM[+]K", PeptideStatus::kBadDelta, 4, "the mass delta '+' is not a number"},
  };
  EXPECT_TRUE(in_fresh_process([&] {
    load({}, {"Oxidation"});
    for (const auto& c : cases) {
      SCOPED_TRACE(c.text);
      Peptide peptide;
      const PeptideError error = read_peptide(c.text, std::strlen(c.text), &peptide);
      EXPECT_EQ(error.status, c.status);
      EXPECT_EQ(error.offset, c.offset);
      EXPECT_EQ(error.message, c.message);
      double mass = -1.0;
      const PeptideError same = peptide_mass(c.text, std::strlen(c.text), false, &mass);
      EXPECT_EQ(same.status, c.status);
      EXPECT_EQ(mass, -1.0);
    }
  }));
}

// A site read through its ref weighs the referenced definition's formula; under 15N labelling a
// formula that names Nx itself is refused, as the setup refuses it, where it is fine without.
TEST_F(PeptideMassTest, ReferencesAndLabelling) {
  EXPECT_TRUE(in_fresh_process([&] {
    load({}, {});
    EXPECT_EQ(read("S[Phospho by ref]").mono[0], read("S[Phospho]").mono[0]);
    Peptide unlabelled;
    EXPECT_TRUE(read_peptide("K[Heavy tag]", 12, &unlabelled).ok());
  }));
  EXPECT_TRUE(in_fresh_process([&] {
    load({"Label:15N"}, {});
    Peptide peptide;
    const PeptideError error = read_peptide("GK[Heavy tag]", 13, &peptide);
    EXPECT_EQ(error.status, PeptideStatus::kNoFormulaForSite);
    EXPECT_EQ(error.offset, 2u);
    EXPECT_EQ(error.message,
              "modification 'Heavy tag': its formula for residue 'K' names 'Nx', the label "
              "isotope, and cannot be labelled (it needs useMetabolicIsotope to be used as "
              "written)");
  }));
}

// Without a <modifications> section a name is unknown, not a document error.
TEST(PeptideWithoutModifications, NameIsRefused) {
  ConfigDir config(modification_config("", false));
  EXPECT_TRUE(in_fresh_process([&] {
    config.use();
    Peptide peptide;
    const PeptideError error = read_peptide("GM[Oxidation]", 13, &peptide);
    EXPECT_EQ(error.status, PeptideStatus::kUnknownModification);
    EXPECT_EQ(error.offset, 2u);
    double mass = 0.0;
    ASSERT_TRUE(peptide_mass("GA", 2, false, &mass).ok());  // the first call loads
    EXPECT_NEAR(mass, formula_monoisotopic_mass("C5 H10 N2 O3"), 1e-9);
  }));
}

}  // namespace
}  // namespace ptxtest
