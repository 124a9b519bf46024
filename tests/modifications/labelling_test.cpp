// Metabolic labelling: formulas rewritten by whole symbols (sodium stays sodium under 15N), the
// formulas that name the label isotope, one labelling per load, and the labelling definitions
// that are refused. Every refusal is observed from outside: exit 1 and the exact message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/settings.h"
#include "formula/formula.h"
#include "modification_fixture.h"
#include "modifications/modifications.h"
#include "peptide/peptide.h"
#include "residues/amino_acids.h"
#include "support/child_process.h"
#include "support/config_fixture.h"

namespace ptxtest {
namespace {

constexpr double kNa23 = 22.9897692809;

const char kLabellings[] = R"xml(
  <mod id="15N" isotope="Nx" element="N" type="standard"/>
  <mod id="15N again" isotope="Nx" element="N" type="standard"/>
  <mod id="13C" isotope="Cx" element="C" type="standard"/>
  <mod id="Cation:Na" formula="H-1 Na1" type="standard"><site aa="D"/></mod>
  <mod id="Na on E" formula="H-1 Na1" type="standard"><site aa="E"/></mod>
  <mod id="Na at C-term" formula="H-1 Na1" type="standard"><site aa="*" term="c"/></mod>
  <mod id="CAM" formula="H3 C2 N1 O1" type="standard"><site aa="C"/></mod>
  <mod id="Tag" formula="C8 N1 Nx1" useMetabolicIsotope="1" type="standard"><site aa="K"/></mod>
  <mod id="SILAC K+8 R+10" type="standard" DEQType="SILAC">
    <site aa="K" formula="C-6 Cx6 N-2 Nx2"/><site aa="R" formula="C-6 Cx6 N-4 Nx4"/>
  </mod>
  <mod id="Heavy C-term" formula="O-1 Nx1" type="standard"><site aa="*" term="c"/></mod>
)xml";

// The modification fixture with sodium in its element table.
std::string labelling_config(const std::string& mods) {
  std::string xml = modification_config(mods);
  xml.insert(xml.find(" </elements>"),
             "  <element symbol=\"Na\" valency=\"1\"><isotope mass=\"22.9897692809\" "
             "abund=\"1\"/></element>\n");
  return xml;
}

double mono(const char* formula) { return formula_monoisotopic_mass(formula); }

// Under 15N a sodium adduct keeps its sodium: the peptide GD with Cation:Na on D, the variable
// sodium residue 'e' and the variable C-terminal mass weigh what they weigh by hand. A formula
// used as written keeps its N (now weighing 15N) and its Nx (now weighing 14N).
TEST(MetabolicLabelling, SodiumUnderNitrogen15WeighsItsSodium) {
  ConfigDir dir(labelling_config(kLabellings));
  EXPECT_TRUE(in_fresh_process([&] {
    dir.use();
    put_search_mode("variable");
    load_with({"Cation:Na", "Tag", "15N"}, {"Na on E", "Na at C-term"});
    EXPECT_STREQ(get_aa_composition('D'), "C4 H4 N1 O3 Na1");
    const double g = 2 * kC12 + 3 * kH1 + kN15 + kO16;
    const double d = 4 * kC12 + 4 * kH1 + kN15 + 3 * kO16 + kNa23;
    const double peptide = mono(get_n_term_formula()) + mono(get_aa_composition('G')) +
                           mono(get_aa_composition('D')) + mono(get_c_term_formula());
    EXPECT_NEAR(peptide, kH1 + g + d + kO16 + kH1, 1e-9);
    EXPECT_NEAR(mono(get_aa_composition('e')), 5 * kC12 + 6 * kH1 + kN15 + 3 * kO16 + kNa23,
                1e-9);
    EXPECT_NEAR(variableCTermMass, kO16 + kNa23, 1e-9);
    EXPECT_STREQ(get_aa_composition('K'), "C14 H12 N3 O1 Nx1");
    EXPECT_NEAR(mono(get_aa_composition('K')), 14 * kC12 + 12 * kH1 + 3 * kN15 + kO16 + kN14,
                1e-9);
    // The peptide module weighs the same, and a sodium bracket keeps its sodium too (it starts
    // from the configured D, so it weighs what the fixed modification gives).
    double mass = 0.0;
    ASSERT_TRUE(peptide_mass("GD", 2, false, &mass).ok());
    EXPECT_NEAR(mass, kH1 + g + d + kO16 + kH1, 1e-9);
    const std::string bracketed = "GD[Cation:Na]";
    ASSERT_TRUE(peptide_mass(bracketed.c_str(), bracketed.size(), false, &mass).ok());
    EXPECT_NEAR(mass, kH1 + g + d + kO16 + kH1, 1e-9);
  }));
}

// The peptide module refuses, in its result, a bracket whose formula names the label isotope,
// as the setup refuses the definition.
TEST(MetabolicLabelling, PeptideBracketNamingTheIsotopeIsRefused) {
  ConfigDir dir(labelling_config(kLabellings));
  EXPECT_TRUE(in_fresh_process([&] {
    dir.use();
    load_with({"15N"}, {});
    const std::string text = "GK[SILAC K+8 R+10]";
    double mass = 0.0;
    const PeptideError error = peptide_mass(text.c_str(), text.size(), false, &mass);
    EXPECT_EQ(error.status, PeptideStatus::kNoFormulaForSite);
    EXPECT_EQ(error.offset, 2u);
    EXPECT_EQ(error.message,
              "modification 'SILAC K+8 R+10': its formula for residue 'K' names 'Nx', the label "
              "isotope, and cannot be labelled (it needs useMetabolicIsotope to be used as "
              "written)");
  }));
}

// Definitions a load under labelling cannot apply, fixed or variable.
TEST(MetabolicLabelling, Refused) {
  const std::string cannot = "<br><b>ERROR:</b> The modification ";
  const std::string names_nx =
      "' names 'Nx', the isotope of the labelling '15N', which cannot rewrite it "
      "(useMetabolicIsotope on the modification uses its formula as written).\n";
  const struct {
    const char* what;
    std::string mods;
    std::vector<const char*> fixed;
    std::vector<const char*> variable;
    std::string message;
  } cases[] = {
      // A formula naming the label isotope has no sound relabelling by symbols.
      {"SILAC under 15N", kLabellings, {"SILAC K+8 R+10", "15N"}, {},
       cannot + "'SILAC K+8 R+10' cannot be applied: its formula 'C-6 Cx6 N-2 Nx2" + names_nx},
      {"SILAC as variable under 15N", kLabellings, {"15N"}, {"SILAC K+8 R+10"},
       cannot + "'SILAC K+8 R+10' cannot be applied: its formula 'C-6 Cx6 N-2 Nx2" + names_nx},
      {"a variable terminal site naming Nx", kLabellings, {"15N"}, {"Heavy C-term"},
       cannot + "'Heavy C-term' cannot be applied: its formula 'O-1 Nx1" + names_nx},
      // One labelling per load: the second, different one is refused, naming the first.
      {"15N with 13C", kLabellings, {"15N", "CAM", "13C"}, {},
       cannot + "'13C' cannot be applied: it is a labelling, and the labelling '15N' is "
                "applied already; a load applies one labelling.\n"},
      {"13C first", kLabellings, {"CAM", "13C", "15N"}, {},
       cannot + "'15N' cannot be applied: it is a labelling, and the labelling '13C' is "
                "applied already; a load applies one labelling.\n"},
      {"15N under two ids", kLabellings, {"15N", "15N again"}, {},
       cannot + "'15N again' cannot be applied: it is a labelling, and the labelling '15N' is "
                "applied already; a load applies one labelling.\n"},
      // A labelling's element and isotope: present, not empty, symbols of the element table.
      {"element absent", R"(<mod id="L<1>" isotope="Nx" type="standard"/>)", {"L<1>"}, {},
       cannot + "'L&lt;1&gt;' cannot be applied: its labelling attribute element is absent.\n"},
      {"element empty", R"(<mod id="L" isotope="Nx" element="" type="standard"/>)", {"L"}, {},
       cannot + "'L' cannot be applied: its labelling attribute element is empty.\n"},
      {"element not in the table", R"(<mod id="L" isotope="Nx" element="Q" type="standard"/>)",
       {"L"}, {},
       cannot + "'L' cannot be applied: its labelling attribute element, 'Q', is not a symbol "
                "of the element table.\n"},
      {"element in another case", R"(<mod id="L" isotope="Nx" element="n" type="standard"/>)",
       {"L"}, {},
       cannot + "'L' cannot be applied: its labelling attribute element, 'n', is not a symbol "
                "of the element table.\n"},
      {"isotope empty", R"(<mod id="L" isotope="" element="N" type="standard"/>)", {"L"}, {},
       cannot + "'L' cannot be applied: its labelling attribute isotope is empty.\n"},
      {"isotope not in the table", R"(<mod id="L" isotope="&lt;x" element="N" type="standard"/>)",
       {"L"}, {},
       cannot + "'L' cannot be applied: its labelling attribute isotope, '&lt;x', is not a "
                "symbol of the element table.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expect_config_refused(labelling_config(c.mods), c.fixed, c.variable, c.message, "variable");
  }
}

}  // namespace
}  // namespace ptxtest
