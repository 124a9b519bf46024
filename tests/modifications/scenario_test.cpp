// Two searches as a lab would set them up, checked against masses worked out from the
// fixture's isotope data: a SILAC search with the usual fixed and variable modifications, and a
// 15N metabolic labelling search, where the labelled residues' own nitrogen weighs as 15N and
// the nitrogen a modification adds weighs as natural nitrogen.
#include <gtest/gtest.h>

#include <string>

#include "chemconfig/config_loader.h"
#include "common/settings.h"
#include "formula/formula.h"
#include "modification_fixture.h"
#include "modifications/modifications.h"
#include "residues/amino_acids.h"
#include "support/child_process.h"
#include "support/config_fixture.h"

namespace {

using namespace ptxtest;

// Average and monoisotopic masses of the natural elements, from the fixture's isotopes.
const double kAvgH = kH1 * kH1Abund + kH2 * kH2Abund;
const double kAvgC = kC12 * kC12Abund + kC13 * kC13Abund;
const double kAvgN = kN14 * kN14Abund + kN15 * kN15Abund;
const double kAvgO = kO16 * kO16Abund + kO18 * kO18Abund + kO17 * kO17Abund;
const double kAvgS = kS32 * kS32Abund + kS34 * kS34Abund + kS33 * kS33Abund + kS36 * kS36Abund;

const char kMods[] = R"xml(
  <mod id="Carbamidomethyl" formula="H3 C2 N1 O1" type="standard"><site aa="C"/></mod>
  <mod id="Oxidation" formula="O1" type="standard"><site aa="M"/><site aa="W"/></mod>
  <mod id="Acetyl (N-term)" formula="H2 C2 O1" type="standard"><site aa="*" term="n"/></mod>
  <mod id="SILAC K+8 R+10" DEQType="SILAC" type="standard">
    <site aa="K" formula="C-6 Cx6 N-2 Nx2"/><site aa="R" formula="C-6 Cx6 N-4 Nx4"/>
  </mod>
  <mod id="Formyl (N-term)" formula="C1 O1" type="standard"><site aa="*" term="n"/></mod>
  <mod id="Amidated (C-term)" formula="H1 N1 O-1" type="standard"><site aa="*" term="c"/></mod>
  <mod id="Carbamyl (K)" formula="H1 C1 N1 O1" type="standard"><site aa="K"/></mod>
  <mod id="15N" isotope="Nx" element="N" type="standard"/>
)xml";

TEST(Scenario, SilacSearchWithFixedAndVariableModifications) {
  ConfigDir dir(modification_config(kMods));
  EXPECT_TRUE(in_fresh_process([&] {
    dir.use();
    put_search_mode("variable");
    load_with({"Carbamidomethyl", "Acetyl (N-term)", "SILAC K+8 R+10"},
              {"Oxidation", "Formyl (N-term)", "Amidated (C-term)"});

    EXPECT_STREQ(get_aa_composition('C'), "C5 H8 N2 O2 S1");
    EXPECT_NEAR(aaMass[static_cast<unsigned char>('C')], 5 * kAvgC + 8 * kAvgH + 2 * kAvgN + 2 * kAvgO + kAvgS, 1e-9);
    EXPECT_NEAR(aaMass[static_cast<unsigned char>('M')], 5 * kAvgC + 9 * kAvgH + kAvgN + kAvgO + kAvgS, 1e-9);
    EXPECT_STREQ(get_aa_composition('m'), "C5 H9 N1 O2 S1");
    EXPECT_NEAR(aaMass[static_cast<unsigned char>('m')], 5 * kAvgC + 9 * kAvgH + kAvgN + 2 * kAvgO + kAvgS, 1e-9);
    EXPECT_STREQ(aaTable[static_cast<unsigned char>('m')].id, "Oxidation");
    // The labels replace six carbons and two or four nitrogens of the residue.
    EXPECT_STREQ(get_aa_composition('K'), "H12 O1 Cx6 Nx2");
    EXPECT_NEAR(aaMass[static_cast<unsigned char>('K')], 12 * kAvgH + kAvgO + 6 * kC13 + 2 * kN15, 1e-9);
    EXPECT_STREQ(get_aa_composition('R'), "H12 O1 Cx6 Nx4");
    EXPECT_NEAR(aaMass[static_cast<unsigned char>('R')], 12 * kAvgH + kAvgO + 6 * kC13 + 4 * kN15, 1e-9);
    EXPECT_TRUE(silacLabelling);
    EXPECT_STREQ(siteResidues, "KR");

    EXPECT_STREQ(get_n_term(), "Acetyl (N-term)");
    EXPECT_STREQ(get_n_term_formula(), "H3 C2 O1");
    EXPECT_STREQ(get_c_term(), "Free Acid");
    EXPECT_STREQ(get_c_term_formula(), "O H");
    EXPECT_STREQ(get_cys_mod(), "Carbamidomethyl");
    EXPECT_NEAR(variableNTermMass, kH1 + kC12 + kO16, 1e-9);
    EXPECT_NEAR(variableCTermMass, 2 * kH1 + kN14, 1e-9);

    // Oxidation defines 'm' and 'w'; the terminal sites define no residue.
    EXPECT_STREQ(aaSymbols, "ABCDEFGHIKLMNPQRSTVWXYZmw");
    EXPECT_STREQ(aaSymbolSources, "ADCDEFGHIKLMNPQRSTVWLYEmw");
    EXPECT_STREQ(aaSymbolsNoBZ, "ACDEFGHIKLMNPQRSTVWXYmw");
    EXPECT_STREQ(aaSymbolSourcesNoBZ, "ACDEFGHIKLMNPQRSTVWLYmw");
    EXPECT_STREQ(aaSymbolsNoIKX, "ACDEFGHLMNPQRSTVWY");
    EXPECT_EQ(residueVariantTotal, 2);
  }));
}

TEST(Scenario, NitrogenFifteenMetabolicLabelling) {
  ConfigDir dir(modification_config(kMods));
  EXPECT_TRUE(in_fresh_process([&] {
    dir.use();
    put_search_mode("variable");
    // The labelling modification is applied first wherever it stands in the list.
    load_with({"Carbamidomethyl", "15N"}, {"Oxidation", "Carbamyl (K)"});
    EXPECT_TRUE(metabolicLabelling);
    EXPECT_STREQ(labelElement, "N");
    EXPECT_STREQ(labelIsotope, "Nx");

    // The residue's nitrogen (N) now weighs as 15N; the modification's (rewritten to Nx) as
    // natural nitrogen.
    EXPECT_STREQ(get_aa_composition('C'), "C5 H8 N1 O2 S1 Nx1");
    EXPECT_NEAR(aaMass[static_cast<unsigned char>('C')], 5 * kAvgC + 8 * kAvgH + kN15 + kAvgN + 2 * kAvgO + kAvgS, 1e-9);
    EXPECT_NEAR(formula_monoisotopic_mass(get_aa_composition('C')),
                5 * kC12 + 8 * kH1 + kN15 + kN14 + 2 * kO16 + kS32, 1e-9);
    // The variable path starts from the residue as the configuration writes it.
    EXPECT_STREQ(get_aa_composition('m'), "C5 H9 N1 O2 S1");
    EXPECT_NEAR(aaMass[static_cast<unsigned char>('m')], 5 * kAvgC + 9 * kAvgH + kN15 + 2 * kAvgO + kAvgS, 1e-9);
    EXPECT_STREQ(get_aa_composition('k'), "C7 H13 N2 O2 Nx1");
    EXPECT_NEAR(aaMass[static_cast<unsigned char>('k')], 7 * kAvgC + 13 * kAvgH + 2 * kN15 + kAvgN + 2 * kAvgO, 1e-9);
    EXPECT_NEAR(aaMass[static_cast<unsigned char>('K')], 6 * kAvgC + 12 * kAvgH + 2 * kN15 + kAvgO, 1e-9);
    EXPECT_NEAR(aaMass[static_cast<unsigned char>('M')], 5 * kAvgC + 9 * kAvgH + kN15 + kAvgO + kAvgS, 1e-9);
    EXPECT_STREQ(aaSymbols, "ABCDEFGHIKLMNPQRSTVWXYZmwk");
  }));
}

}  // namespace
