// Fixed modifications: what each kind of definition changes (terminal groups, residues, the
// cysteine name), labelling, the literal name lookup, and the definitions that are refused.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

#include "chemconfig/config_document.h"
#include "chemconfig/config_loader.h"
#include "chemconfig/element_table.h"
#include "common/settings.h"
#include "common/text_conversion.h"
#include "formula/formula.h"
#include "modification_fixture.h"
#include "modifications/modification_setup.h"
#include "modifications/modifications.h"
#include "residues/amino_acids.h"
#include "support/child_process.h"
#include "support/config_fixture.h"
#include "support/expected_texts.h"

namespace {

using namespace ptxtest;


// What one fixed modification leaves behind, by definition.
struct FixedCase {
  const char* what;
  const char* mods;     // the <mod> elements
  const char* name;     // the fixed modification applied
  const char* n_term;   // expected N-terminal group: name, then formula
  const char* n_formula;
  const char* c_term;   // expected C-terminal group
  const char* c_formula;
  const char* cys_mod;  // expected cysteine modification name
  char residue;         // a residue to check, and its expected formula
  const char* residue_formula;
};

const FixedCase kFixedCases[] = {
    {"N-terminal site", R"(<mod id="Ac" formula="C2 H2 O" type="standard"><site term="n"/></mod>)",
     "Ac", "Ac", "H3 C2 O1", "Free Acid", "O H", "unmodified", 'C', "C3 H5 N1 O1 S1"},
    {"C-terminal site", R"(<mod id="Ac" formula="C2 H2 O" type="standard"><site term="c"/></mod>)",
     "Ac", "Hydrogen", "H", "Ac", "O2 H3 C2", "unmodified", 'C', "C3 H5 N1 O1 S1"},
    {"terminal site on Q changes the terminus, not Q",
     R"(<mod id="pyro" formula="H-3 N-1" type="standard"><site aa="Q" term="n"/></mod>)", "pyro",
     "pyro", "H-2 N-1", "Free Acid", "O H", "unmodified", 'Q', "C5 H8 N2 O2"},
    {"a terminal site's aa is not read, whatever its character",
     R"(<mod id="pyro" formula="H-3 N-1" type="standard"><site aa="&#x141;" term="n"/></mod>)",
     "pyro", "pyro", "H-2 N-1", "Free Acid", "O H", "unmodified", 'A', "C3 H5 N1 O1"},
    {"term '^' does nothing on a fixed site",
     R"(<mod id="x" formula="O1" type="standard"><site aa="Q" term="^"/></mod>)", "x",
     "Hydrogen", "H", "Free Acid", "O H", "unmodified", 'Q', "C5 H8 N2 O2"},
    {"term 'N' in capitals does nothing",
     R"(<mod id="x" formula="O1" type="standard"><site aa="Q" term="N"/></mod>)", "x", "Hydrogen",
     "H", "Free Acid", "O H", "unmodified", 'Q', "C5 H8 N2 O2"},
    {"a residue site adds the formula",
     R"(<mod id="Deam" formula="H-1 N-1 O1" type="standard"><site aa="Q"/></mod>)", "Deam",
     "Hydrogen", "H", "Free Acid", "O H", "unmodified", 'Q', "C5 H7 N1 O3"},
    {"the site's formula is ignored when the mod has one",
     R"(<mod id="Ox" formula="O1" type="standard"><site aa="M" formula="O5"/></mod>)", "Ox",
     "Hydrogen", "H", "Free Acid", "O H", "unmodified", 'M', "C5 H9 N1 O2 S1"},
    {"a site without formula keeps the earlier site's",
     R"(<mod id="Me" type="standard"><site aa="E" formula="C1 H2"/><site aa="D"/></mod>)", "Me",
     "Hydrogen", "H", "Free Acid", "O H", "unmodified", 'D', "C5 H7 N1 O3"},
    {"a site on C names the cysteine modification",
     R"(<mod id="CAM" formula="H3 C2 N1 O1" type="standard"><site aa="C"/></mod>)", "CAM",
     "Hydrogen", "H", "Free Acid", "O H", "CAM", 'C', "C5 H8 N2 O2 S1"},
    {"a cyclic modification only names the cysteine modification",
     R"(<mod id="cyc" formula="H-3 N-1" type="cyclic"><site aa="C"/><site term="n"/><site aa="Q"/></mod>)",
     "cyc", "Hydrogen", "H", "Free Acid", "O H", "cyc", 'C', "C3 H5 N1 O1 S1"},
    {"type 'Cyclic' is not cyclic",
     R"(<mod id="cyc" formula="H-3 N-1" type="Cyclic"><site aa="Q"/></mod>)", "cyc", "Hydrogen",
     "H", "Free Acid", "O H", "unmodified", 'Q', "C5 H5 N1 O2"},
    {"a later terminal modification replaces an earlier one, from the base 'H'",
     R"(<mod id="A" formula="C2 H2 O1" type="standard"><site term="n"/><site term="n" /></mod>)",
     "A", "A", "H3 C2 O1", "Free Acid", "O H", "unmodified", 'C', "C3 H5 N1 O1 S1"},
    {"a fixed site naming no residue touches no listed residue",
     R"(<mod id="x" formula="O1" type="standard"><site/></mod>)", "x", "Hydrogen", "H",
     "Free Acid", "O H", "unmodified", 'A', "C3 H5 N1 O1"},
};

void PrintTo(const FixedCase& c, std::ostream* os) { *os << c.what; }

class FixedModification : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FixedModification, LeavesTheExpectedState) {
  const FixedCase& c = GetParam();
  ConfigDir dir(modification_config(c.mods));
  EXPECT_TRUE(in_fresh_process([&] {
    dir.use();
    load_with({c.name}, {});
    EXPECT_STREQ(get_n_term(), c.n_term);
    EXPECT_STREQ(get_n_term_formula(), c.n_formula);
    EXPECT_STREQ(get_c_term(), c.c_term);
    EXPECT_STREQ(get_c_term_formula(), c.c_formula);
    EXPECT_STREQ(get_cys_mod(), c.cys_mod);
    EXPECT_STREQ(get_aa_composition(c.residue), c.residue_formula);
    // The per-letter arrays follow the fixed modification.
    EXPECT_EQ(aaMass[static_cast<int>(c.residue)], formula_average_mass(c.residue_formula));
  }));
}

INSTANTIATE_TEST_SUITE_P(Definitions, FixedModification, ::testing::ValuesIn(kFixedCases),
                         [](const ::testing::TestParamInfo<FixedCase>& info) {
                           std::string name;
                           for (const char* p = info.param.what; *p; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

// A residue site takes the site's chains where it has them and sets every pK value the site
// does not give to the no-value mark.
TEST(FixedModificationSite, ChainsAndPkValuesComeFromTheSite) {
  ConfigDir dir(modification_config(
      R"(<mod id="K+" formula="H1" type="standard"><site aa="K" AChain="x" pkAside="4.5"/></mod>)"));
  EXPECT_TRUE(in_fresh_process([&] {
    dir.use();
    load_with({"K+"}, {});
    const AminoAcid& k = aaTable[static_cast<unsigned char>('K')];
    EXPECT_STREQ(k.AChain, "x");
    EXPECT_STREQ(k.BChain, "b");
    EXPECT_EQ(k.pkCterm, kNoPkValue);
    EXPECT_EQ(k.pkNterm, kNoPkValue);
    EXPECT_EQ(k.pkAside, 4.5);
    EXPECT_EQ(k.pkBside, kNoPkValue);
    EXPECT_EQ(aaPkAside[static_cast<unsigned char>('K')], 4.5);
    EXPECT_EQ(aaPkBside[static_cast<unsigned char>('K')], kNoPkValue);
  }));
}

// Names are compared as values: an apostrophe or a path expression in a name matches only an
// id equal to it, and can never select another definition.
TEST(SelectModification, ComparesTheNameLiterally) {
  ConfigDir dir(modification_config(R"(
    <mod id="Ox" formula="O1" type="standard"><site aa="M"/></mod>
    <mod id="O'Brien" formula="H1" type="standard"><site aa="M"/></mod>
    <mod id="x' or '1'='1" formula="H2" type="standard"><site aa="M"/></mod>
    <mod id='say "hi"' formula="H3" type="standard"><site aa="M"/></mod>
    <mod id="both ' and &quot;" formula="H4" type="standard"><site aa="M"/></mod>)"));
  EXPECT_TRUE(in_fresh_process([&] {
    dir.use();
    load_with({}, {});
    const struct {
      const wchar_t* name;
      const wchar_t* expected_formula;  // null: nothing selected
    } cases[] = {
        {L"Ox", L"O1"},
        {L"O'Brien", L"H1"},
        {L"x' or '1'='1", L"H2"},
        {L"' or '1'='1", nullptr},
        {L"say \"hi\"", L"H3"},
        {L"both ' and \"", L"H4"},
        {L"both ' and \"\"", nullptr},
        {L"\" or \"1\"=\"1", nullptr},
        {L"Ox'] | //mod[@id='O'Brien", nullptr},
        {L"ox", nullptr},
        {L"Ox ", nullptr},
        {L"", nullptr},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(narrow_name(c.name));
      CXmlElement mod = SelectModification(c.name);
      if (c.expected_formula == nullptr) {
        EXPECT_TRUE(mod.empty());
      } else {
        ASSERT_FALSE(mod.empty());
        EXPECT_EQ(mod.getAttribute(L"formula").value_or(L"?"), c.expected_formula);
      }
    }
  }));
}

// Labelling: the element and its isotope exchange their data, masses follow, sites are not
// read; formulas are rewritten unless the modification uses them as written.
TEST(MetabolicLabelling, ExchangesTheElementAndRewritesLaterFormulas) {
  ConfigDir dir(modification_config(R"(
    <mod id="15N" isotope="Nx" element="N" type="standard"><site aa="C" formula="O9"/></mod>
    <mod id="Nme" formula="N1 H2" type="standard"><site aa="A"/></mod>
    <mod id="Nas" formula="N1" useMetabolicIsotope="0" type="standard"><site aa="G"/></mod>)"));
  EXPECT_TRUE(in_fresh_process([&] {
    dir.use();
    load_with({"Nme", "Nas", "15N"}, {});
    EXPECT_TRUE(metabolicLabelling);
    EXPECT_DOUBLE_EQ(formula_monoisotopic_mass("N1"), kN15);
    EXPECT_DOUBLE_EQ(formula_monoisotopic_mass("Nx1"), kN14);
    // The labelling modification's site is ignored; cysteine is unchanged.
    EXPECT_STREQ(get_aa_composition('C'), "C3 H5 N1 O1 S1");
    EXPECT_STREQ(get_cys_mod(), "unmodified");
    EXPECT_STREQ(get_aa_composition('A'), "C3 H7 N1 O1 Nx1");
    // Whole symbols only: Na and Nx are other elements than N.
    EXPECT_STREQ(LabelFormula("N1 Na1", false), "Nx1 Na1");
    EXPECT_STREQ(LabelFormula("Nx1 N2", false), "Nx1 Nx2");
    EXPECT_STREQ(LabelFormula("N-1,N", false), "Nx-1,Nx");
    // useMetabolicIsotope="0" still means as written: presence counts, not the value.
    EXPECT_STREQ(get_aa_composition('G'), "C2 H3 N2 O1");
    EXPECT_STREQ(LabelFormula("", false), "");
    EXPECT_STREQ(LabelFormula(nullptr, false), "");
    EXPECT_STREQ(LabelFormula("N2 Nx1", true), "N2 Nx1");
  }));
}

// DEQType must be exactly "SILAC".
TEST(SilacLabelling, OnlyTheExactTypeCounts) {
  const struct {
    const char* deq_type;
    bool silac;
  } cases[] = {{"SILAC", true}, {"silac", false}, {"SILAC ", false}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.deq_type);
    ConfigDir dir(modification_config(std::string("<mod id=\"heavy\" DEQType=\"") + c.deq_type +
                                      "\" type=\"standard\"><site aa=\"K\" formula=\"C-6 Cx6\"/>"
                                      "<site aa=\"*\"/><site aa=\"R\" formula=\"N-4 Nx4\"/></mod>"));
    EXPECT_TRUE(in_fresh_process([&] {
      dir.use();
      load_with({"heavy"}, {});
      EXPECT_EQ(silacLabelling, c.silac);
      EXPECT_STREQ(siteResidues, c.silac ? "KR" : "");
      EXPECT_STREQ(get_aa_composition('K'), "H12 N2 O1 Cx6");
    }));
  }
}

// Definitions the setup cannot apply end the process with a message naming the problem;
// every value in it is escaped.
TEST(FixedModificationRefused, WithAClearMessage) {
  const struct {
    const char* what;
    const char* mods;
    const char* name;
    std::string message;
  } cases[] = {
      {"an undefined name", "", "No <such> mod",
       "<br><b>Error:</b> Modification 'No &lt;such&gt; mod' is not defined in pxconfig.<br>"
       "Please see Peptorix Help for assistance on how to define custom modifications.<br>"},
      {"a site with no formula anywhere",
       R"(<mod id="M&amp;M" type="standard"><site aa="K"/></mod>)", "M&M",
       "<br><b>ERROR:</b> The modification 'M&amp;M' cannot be applied: site 1 has no formula, "
       "and neither has the modification nor an earlier site.\n"},
      {"a label element of 4 characters",
       R"(<mod id="L" isotope="Nx" element="Nabc" type="standard"/>)", "L",
       "<br><b>ERROR:</b> The modification 'L' cannot be applied: its label element 'Nabc' is "
       "longer than 3 characters.\n"},
      {"a label isotope of 4 characters",
       R"(<mod id="L" isotope="Nx&lt;y" element="N" type="standard"/>)", "L",
       "<br><b>ERROR:</b> The modification 'L' cannot be applied: its label isotope "
       "'Nx&lt;y' is longer than 3 characters.\n"},
      {"a residue letter outside 7 bits",
       "<mod id=\"hi\" formula=\"O1\" type=\"standard\"><site aa=\"\xC3\xA9\"/></mod>", "hi",
       "<br><b>ERROR:</b> The modification 'hi' cannot be applied: site 1 names the residue '?', "
       "which is not a 7-bit character.\n"},
      // U+0141, whose low 8 bits are 'A': refused, never read as A.
      {"a letter whose low 8 bits alias another",
       "<mod id=\"hi\" formula=\"O1\" type=\"standard\"><site aa=\"K\"/><site aa=\"&#x141;\"/>"
       "</mod>",
       "hi",
       "<br><b>ERROR:</b> The modification 'hi' cannot be applied: site 2 names the residue '?', "
       "which is not a 7-bit character.\n"},
      {"a SILAC residue outside 7 bits",
       "<mod id=\"heavy<1>\" DEQType=\"SILAC\" type=\"standard\"><site aa=\"&#x14B;\" formula=\"H1\"/>"
       "</mod>",
       "heavy<1>",
       "<br><b>ERROR:</b> Site 1 of the modification 'heavy&lt;1&gt;' names the residue '?', which "
       "is not a 7-bit character.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expect_load_refused(c.mods, {c.name}, {}, c.message);
  }
}

// Label texts of exactly three characters are taken.
TEST(MetabolicLabelling, ThreeCharacterSymbolsFit) {
  std::string xml =
      modification_config(R"(<mod id="L" isotope="Nxy" element="Nab" type="standard"/>)");
  xml.insert(xml.find(" </elements>"),
             R"(<element symbol="Nab"><isotope mass="14"/></element>)"
             R"(<element symbol="Nxy"><isotope mass="15"/></element>)");
  ConfigDir dir(xml);
  EXPECT_TRUE(in_fresh_process([&] {
    dir.use();
    load_with({"L"}, {});
    EXPECT_STREQ(labelElement, "Nab");
    EXPECT_STREQ(labelIsotope, "Nxy");
  }));
}

// count terms "N1" separated by single spaces.
std::string n1_terms(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += i == 0 ? "N1" : " N1";
  return text;
}

// A labelled formula of 127 characters fits its buffer; a longer one is refused.
TEST(MetabolicLabelling, LabelledFormulaAtItsLimit) {
  ConfigDir dir(modification_config(R"(<mod id="15N" isotope="Nx" element="N" type="standard"/>)"));
  EXPECT_TRUE(in_fresh_process([&] {
    dir.use();
    load_with({"15N"}, {});
    const std::string fits(127, 'C');
    EXPECT_EQ(LabelFormula(fits.c_str(), false), fits);
    // 31 terms N1 become 31 of Nx1 (123 characters), plus " C12": 127.
    EXPECT_EQ(std::string(LabelFormula((n1_terms(31) + " C12").c_str(), false)).size(), 127u);
  }));
  // 32 terms N1 become 127 characters, plus " C": 129.
  const std::string too_long = n1_terms(32) + " C";
  ChildResult child = run_in_child([&] {
    dir.use();
    load_with({"15N"}, {});
    errno = 0;
    LabelFormula(too_long.c_str(), false);
  });
  EXPECT_EQ(child.exit_status, 1);
  EXPECT_EQ(child.out, kErrorBanner + "<br><b>ERROR:</b> The labelled formula of '" + too_long +
                           "' is longer than 127 characters.\n");
}

// A definition without type cannot be read as fixed: a document error, and the modifications
// before it stay applied.
TEST(FixedModificationRefused, WithoutTypeRaisesADocumentError) {
  ConfigDir dir(modification_config(R"(
    <mod id="Ox" formula="O1" type="standard"><site aa="M"/></mod>
    <mod id="untyped" formula="O1"><site aa="W"/></mod>)"));
  EXPECT_TRUE(in_fresh_process([&] {
    dir.use();
    const char* fixed[] = {"Ox", "untyped"};
    EXPECT_THROW(load_configuration(fixed, 2, nullptr, 0, nullptr, 0), ConfigDocumentError);
    EXPECT_EQ(config_loaded, 1);
    EXPECT_STREQ(aaTable[static_cast<unsigned char>('M')].formula, "C5 H9 N1 O2 S1");
  }));
}

}  // namespace
