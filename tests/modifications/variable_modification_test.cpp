// Variable modifications: modified residues under new symbols, their fields, references, the
// variable terminal masses, and the limits on symbols and formulas.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "chemconfig/config_loader.h"
#include "common/settings.h"
#include "formula/formula.h"
#include "modification_fixture.h"
#include "modifications/modifications.h"
#include "residues/amino_acids.h"
#include "support/child_process.h"
#include "support/config_fixture.h"
#include "support/expected_texts.h"

namespace {

using namespace ptxtest;


const char kMods[] = R"xml(
  <mod id="Ox" formula="O1" type="standard"><site aa="M"/></mod>
  <mod id="Ox2" formula="O2" type="standard"><site aa="M"/></mod>
  <mod id="Ox3" formula="O3" type="standard"><site aa="M"/></mod>
  <mod id="Ox4" formula="O4" type="standard"><site aa="M"/></mod>
  <mod id="Ox5" formula="O5" type="standard"><site aa="M"/></mod>
  <mod id="Acetyl K" formula="H2 C2 O1" type="standard">
    <site aa="K" AChain="kA" pkBside="9.5"/>
  </mod>
  <mod id="CAM" formula="H3 C2 N1 O1" type="standard"><site aa="C"/></mod>
  <mod id="Propionamide" formula="H5 C3 N1 O1" type="standard"><site aa="C"/></mod>
  <mod id="Nterm" formula="C2 H2 O1" type="standard"><site aa="*" term="n"/></mod>
  <mod id="Cterm" formula="H1 N1 O-1" type="standard"><site aa="*" term="$"/></mod>
  <mod id="Nothing" formula="O1" type="standard"><site aa="*"/></mod>
  <mod id="M at N-term" formula="O1" type="standard"><site aa="M" term="n"/></mod>
  <mod id="Phospho" formula="H1 O3 P1" type="standard"><site aa="S" pkAside="2.1"/></mod>
  <mod id="by reference" type="standard"><site aa="S" ref="Phospho"/><site aa="T" ref="Phospho"/></mod>
  <mod id="mixed" formula="O2" type="standard"><site aa="Y" ref="Phospho"/><site aa="W"/></mod>
  <mod id="heavy" DEQType="SILAC" type="standard"><site aa="K" formula="C-6 Cx6"/></mod>
)xml";

void expect_residue(char symbol, const char* id, const char* formula) {
  SCOPED_TRACE(std::string("residue ") + symbol);
  const AminoAcid& r = aaTable[static_cast<int>(symbol)];
  EXPECT_EQ(r.symbol, symbol);
  EXPECT_STREQ(r.id, id);
  EXPECT_STREQ(r.formula, formula);
  EXPECT_EQ(aaMass[static_cast<int>(symbol)], formula_average_mass(formula));
}

void load_variable(const std::vector<const char*>& fixed,
                   const std::vector<const char*>& variable) {
  put_search_mode("variable");
  load_with(fixed, variable);
}

TEST(VariableModification, FirstModifiedFormTakesTheLowerCaseSymbol) {
  ConfigDir dir(modification_config(kMods));
  EXPECT_TRUE(in_fresh_process([&] {
    dir.use();
    load_variable({}, {"Acetyl K"});
    expect_residue('k', "Acetyl K", "C8 H14 N2 O2");
    const AminoAcid& k = aaTable[static_cast<unsigned char>('k')];
    EXPECT_STREQ(k.AChain, "kA");  // from the site
    EXPECT_STREQ(k.BChain, "b");   // from K
    EXPECT_EQ(k.pkBside, 9.5);
    EXPECT_EQ(k.pkCterm, 3.55);
    EXPECT_EQ(k.pkAside, kNoPkValue);
    EXPECT_EQ(aaPkBside[static_cast<unsigned char>('k')], 9.5);
    EXPECT_EQ(aaTable[static_cast<unsigned char>('K')].variantCount, 1);
    EXPECT_STREQ(get_aa_composition('K'), "C6 H12 N2 O1");  // the base is unchanged
  }));
}

// Second to fourth forms take b, j and z; a fifth takes none but is still counted.
TEST(VariableModification, FourFormsAtMost) {
  ConfigDir dir(modification_config(kMods));
  EXPECT_TRUE(in_fresh_process([&] {
    dir.use();
    load_variable({}, {"Ox", "Ox2", "Ox3", "Ox4", "Ox5"});
    expect_residue('m', "Ox", "C5 H9 N1 O2 S1");
    expect_residue('b', "Ox2", "C5 H9 N1 O3 S1");
    expect_residue('j', "Ox3", "C5 H9 N1 O4 S1");
    expect_residue('z', "Ox4", "C5 H9 N1 O5 S1");
    EXPECT_EQ(aaTable[static_cast<unsigned char>('M')].variantCount, 4);
    EXPECT_EQ(residueVariantTotal, 5);
    EXPECT_STREQ(aaSymbols, "ABCDEFGHIKLMNPQRSTVWXYZmbjz");
  }));
}

// The rank symbols belong to the rank: M, K, M, K define m, k, b and b, the later b winning.
TEST(VariableModification, RankSymbolsAreShared) {
  ConfigDir dir(modification_config(kMods));
  EXPECT_TRUE(in_fresh_process([&] {
    dir.use();
    load_variable({}, {"Ox", "Acetyl K", "Ox2", "heavy"});
    EXPECT_STREQ(aaSymbols, "ABCDEFGHIKLMNPQRSTVWXYZmkbb");
    EXPECT_STREQ(aaSymbolSources, "ADCDEFGHIKLMNPQRSTVWLYEmkbb");
    expect_residue('b', "heavy", "H12 N2 O1 Cx6");
    EXPECT_EQ(residueVariantTotal, 4);
  }));
}

// A variable modification on C after a fixed one starts from the configuration's C; on a SILAC
// residue it starts from the labelled residue.
TEST(VariableModification, BaseFormula) {
  ConfigDir dir(modification_config(kMods));
  EXPECT_TRUE(in_fresh_process([&] {
    dir.use();
    load_variable({"CAM", "heavy"}, {"Propionamide", "Acetyl K"});
    EXPECT_STREQ(get_aa_composition('C'), "C5 H8 N2 O2 S1");
    expect_residue('c', "Propionamide", "C6 H10 N2 O2 S1");
    expect_residue('k', "Acetyl K", "H14 N2 O2 Cx6 C2");
  }));
}

// Terminal sites set the variable terminal masses and define no residue; "*" without a term
// does nothing; a residue site with a term is a residue site.
TEST(VariableModification, TerminalSites) {
  ConfigDir dir(modification_config(kMods));
  EXPECT_TRUE(in_fresh_process([&] {
    dir.use();
    load_variable({}, {"Nterm", "Cterm", "Nothing", "M at N-term"});
    EXPECT_DOUBLE_EQ(variableNTermMass, formula_monoisotopic_mass("H3 C2 O1"));
    EXPECT_DOUBLE_EQ(variableCTermMass, formula_monoisotopic_mass("H2 N1"));
    EXPECT_STREQ(aaSymbols, "ABCDEFGHIKLMNPQRSTVWXYZm");
    expect_residue('m', "M at N-term", "C5 H9 N1 O2 S1");
    EXPECT_EQ(residueVariantTotal, 1);
    // The terminal groups in force are not changed by variable modifications.
    EXPECT_STREQ(get_n_term_formula(), "H");
  }));
}

// A site whose ref resolves stands for the referenced definition: its id, its formula and its
// first site's attributes. A site without ref is the modification's own, whatever sites came
// before it. (A ref that resolves to nothing is refused: VariableModification.Refused.)
TEST(VariableModification, References) {
  ConfigDir dir(modification_config(kMods));
  EXPECT_TRUE(in_fresh_process([&] {
    dir.use();
    load_variable({}, {"by reference", "mixed"});
    expect_residue('s', "Phospho", "C3 H6 N1 O5 P1");
    EXPECT_EQ(aaTable[static_cast<unsigned char>('s')].pkAside, 2.1);
    expect_residue('t', "Phospho", "C4 H8 N1 O5 P1");
    EXPECT_EQ(aaTable[static_cast<unsigned char>('t')].pkAside, 2.1);  // from Phospho's first site
    expect_residue('y', "Phospho", "C9 H10 N1 O5 P1");
    expect_residue('w', "mixed", "C11 H10 N2 O3");
  }));
}

// The lists take 8 new symbols (23 + 8 = 31 letters); a ninth is refused, naming its
// modification and the limit in modified residues (7 with the user residue).
TEST(VariableModification, ResidueListsAtTheirLimit) {
  std::string mods;
  const char letters[] = "ACDEFGHIK";
  for (int i = 0; i < 9; ++i) {
    mods += std::string("<mod id=\"v") + letters[i] + "\" formula=\"O1\" type=\"standard\">" +
            "<site aa=\"" + letters[i] + "\"/></mod>";
  }
  ConfigDir dir(modification_config(mods));
  EXPECT_TRUE(in_fresh_process([&] {
    dir.use();
    load_variable({}, {"vA", "vC", "vD", "vE", "vF", "vG", "vH", "vI"});
    EXPECT_STREQ(aaSymbols, "ABCDEFGHIKLMNPQRSTVWXYZacdefghi");
  }));
  const struct {
    const char* user_aa;
    std::vector<const char*> variable;
    std::string message;
  } refused[] = {
      {"",
       {"vA", "vC", "vD", "vE", "vF", "vG", "vH", "vI", "vK"},
       "<br><b>ERROR:</b> The modification 'vK' cannot be applied: its modified residue 'k' "
       "would be modified residue 9, and the residue lists hold 8 modified residues at most (31 "
       "letters, 23 of them taken by the residues).\n"},
      {"C2",
       {"vA", "vC", "vD", "vE", "vF", "vG", "vH", "vI"},
       "<br><b>ERROR:</b> The modification 'vI' cannot be applied: its modified residue 'i' "
       "would be modified residue 8, and the residue lists hold 7 modified residues at most (31 "
       "letters, 24 of them taken by the residues).\n"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.user_aa);
    ChildResult child = run_in_child([&] {
      dir.use();
      put_user_aa(c.user_aa);
      errno = 0;
      load_variable({}, c.variable);
    });
    EXPECT_EQ(child.exit_status, 1);
    EXPECT_EQ(child.out, kErrorBanner + c.message);
  }
}

// Definitions the variable path cannot apply end the process with a message.
TEST(VariableModification, Refused) {
  const std::string long_base(128, 'C');
  const struct {
    const char* what;
    std::string mods;
    std::string message;
  } cases[] = {
      {"an undefined name", "",
       "Modification v&lt;1&gt; is not defined in pxconfig.xml"},
      {"a letter whose low 8 bits alias another",
       R"(<mod id="v<1>" formula="O1" type="standard"><site aa="&#x14D;"/></mod>)",
       "<br><b>ERROR:</b> The modification 'v&lt;1&gt;' cannot be applied: site 1 names the "
       "residue '?', which is not a 7-bit character.\n"},
      {"a residue site without aa",
       R"(<mod id="v<1>" formula="O1" type="standard"><site term="n"/></mod>)",
       "<br><b>ERROR:</b> The modification 'v&lt;1&gt;' cannot be applied: site 1 names no "
       "residue (aa) and is not a terminal site.\n"},
      {"a site with no formula anywhere",
       R"(<mod id="v<1>" type="standard"><site aa="M"/></mod>)",
       "<br><b>ERROR:</b> The modification 'v&lt;1&gt;' cannot be applied: site 1 has no "
       "formula, and neither has the modification nor an earlier site.\n"},
      {"a ref to an undefined modification, the site with a formula",
       R"(<mod id="v<1>" formula="O1" type="standard"><site aa="W" ref="no <such>"/></mod>)",
       "<br><b>ERROR:</b> The modification 'v&lt;1&gt;' cannot be applied: site 1 refers to the "
       "modification 'no &lt;such&gt;', which is not defined in pxconfig.\n"},
      {"a ref to an undefined modification, the site without a formula",
       R"(<mod id="v<1>" type="standard"><site aa="*" term="n" ref="gone"/></mod>)",
       "<br><b>ERROR:</b> The modification 'v&lt;1&gt;' cannot be applied: site 1 refers to the "
       "modification 'gone', which is not defined in pxconfig.\n"},
      {"a ref to a definition without sites",
       R"(<mod id="bare" formula="O1" type="standard"/>)"
       R"(<mod id="v<1>" type="standard"><site aa="W" ref="bare"/></mod>)",
       "<br><b>ERROR:</b> The modification 'v&lt;1&gt;' cannot be applied: site 1 refers to the "
       "modification 'bare', which has no site.\n"},
      {"a terminal site with no formula anywhere",
       R"(<mod id="v<1>" type="standard"><site aa="*" term="c"/></mod>)",
       "<br><b>ERROR:</b> The modification 'v&lt;1&gt;' cannot be applied: site 1 has no "
       "formula, and neither has the modification nor an earlier site.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expect_load_refused(c.mods, {}, {"v<1>"}, c.message, "variable");
  }
}

// The base formula is copied into 128 bytes: 127 characters fit, 128 are refused.
TEST(VariableModification, BaseFormulaAtItsLimit) {
  for (size_t length : {127, 128}) {
    SCOPED_TRACE(length);
    // "C1 " repeated, cut to length, ending in a digit or a letter either way.
    std::string base;
    while (base.size() < length) base += "C1 ";
    base.resize(length);
    if (base.back() == ' ') base.back() = 'C';
    std::string xml = modification_config(
        R"(<mod id="Ox" formula="O1" type="standard"><site aa="M"/></mod>)");
    const std::string m = "formula=\"C5 H9 N1 O1 S1\"";
    xml.replace(xml.find(m), m.size(), "formula=\"" + base + "\"");
    ConfigDir dir(xml);
    ChildResult child = run_in_child([&] {
      dir.use();
      errno = 0;
      load_variable({}, {"Ox"});
    });
    if (length == 127) {
      EXPECT_EQ(child.exit_status, 0) << child.out;
    } else {
      EXPECT_EQ(child.exit_status, 1);
      EXPECT_EQ(child.out, kErrorBanner + "<br><b>ERROR:</b> The base formula '" + base +
                               "' is longer than 127 characters.\n");
    }
  }
}

}  // namespace

namespace {

// A residue the configuration does not define has no base formula: a document error, with the
// modifications before it applied.
TEST(VariableModification, UndefinedBaseResidueRaisesADocumentError) {
  ptxtest::ConfigDir dir(ptxtest::modification_config(R"(
    <mod id="Ox" formula="O1" type="standard"><site aa="M"/></mod>
    <mod id="onU" formula="O1" type="standard"><site aa="U"/></mod>)"));
  EXPECT_TRUE(ptxtest::in_fresh_process([&] {
    dir.use();
    put_search_mode("variable");
    const char* variable[] = {"Ox", "onU"};
    try {
      load_configuration(nullptr, 0, variable, 2, nullptr, 0);
      ADD_FAILURE() << "no ConfigDocumentError";
    } catch (const ConfigDocumentError& e) {
      EXPECT_EQ(e.status(), E_POINTER);
    }
    EXPECT_EQ(config_loaded, 1);
    EXPECT_STREQ(aaTable[static_cast<unsigned char>('m')].formula, "C5 H9 N1 O2 S1");
  }));
}

}  // namespace
