// Amino-acid definitions: a record read from an element (formula, chains, pK values), the
// definition by letter, and the two readers of modification elements.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chemconfig/config_document.h"
#include "common/fatal_error.h"
#include "common/settings.h"
#include "residue_config.h"
#include "residues/amino_acids.h"
#include "residues/definitions.h"
#include "support/child_process.h"
#include "support/config_fixture.h"

namespace {

using residuetest::config;
using residuetest::document_error_status;
using residuetest::entry;
using residuetest::expect_fatal;
using residuetest::load;
using residuetest::record;

// A document of its own (not the library's configuration), for the operations that take an
// element: nothing process-wide is loaded.
class Fragment {
 public:
  explicit Fragment(const std::string& xml) : dir_(xml) {
    CXmlDocument::create(&doc_);
    loaded_ = doc_.load((dir_.path() + "/pxconfig.xml").c_str());
  }
  CXmlElement element(const wchar_t* path) const {
    EXPECT_TRUE(loaded_);
    CXmlElement found = doc_.selectSingleNode(path).asElement();
    EXPECT_FALSE(found.empty()) << "no element at the path";
    return found;
  }

 private:
  ptxtest::ConfigDir dir_;
  CXmlDocument doc_;
  bool loaded_ = false;
};

std::string text_or_null(const char* text) { return text != nullptr ? text : "(null)"; }

// Each pK attribute is read on its own: its leading number as wcstod reads it (0.0 for a text
// that does not begin with one), -98 when absent or empty. The rows use letters that no list
// holds, so they need no formula.
TEST(DefineAminoAcid, PkReadings) {
  const struct {
    char letter;
    const char* attributes;
    double expected[4];  // pkCterm, pkNterm, pkAside, pkBside
  } rows[] = {
      {'a', R"(pkCterm="2.2" pkAside="" pkBside="12.5")", {2.2, -98, -98, 12.5}},
      {'b', R"(pkCterm="abc" pkNterm=" 4.5" pkAside="1e1" pkBside="12.5")", {0.0, 4.5, 10.0, 12.5}},
      {'c', R"(pkCterm="1e1" pkNterm="abc" pkAside=" 4.5" pkBside="")", {10.0, 0.0, 4.5, -98}},
      {'d', R"(pkNterm="2.2" pkBside="abc")", {-98, 2.2, -98, 0.0}},
      {'e', R"(pkCterm="" pkNterm="" pkAside="12.5")", {-98, -98, 12.5, -98}},
      {'f', "", {-98, -98, -98, -98}},
  };
  std::string extra;
  for (const auto& row : rows) {
    extra += std::string("<aa symbol=\"") + row.letter + "\" " + row.attributes + "/>";
  }
  ptxtest::ConfigDir dir(config(residuetest::amino_acids({}, extra)));
  EXPECT_TRUE(ptxtest::in_fresh_process([&] {
    dir.use();
    ASSERT_EQ(load(), 0);
    for (const auto& row : rows) {
      SCOPED_TRACE(row.attributes);
      const AminoAcid& aa = aaTable[static_cast<int>(row.letter)];
      EXPECT_EQ(aa.pkCterm, row.expected[0]);
      EXPECT_EQ(aa.pkNterm, row.expected[1]);
      EXPECT_EQ(aa.pkAside, row.expected[2]);
      EXPECT_EQ(aa.pkBside, row.expected[3]);
    }
  }));
}

// A definition on a record that already holds values: the formula is combined with the extra
// formula when both exist, otherwise replaced by the element's (or null); a chain is replaced
// only where the element gives one; every pK value the element does not give becomes -98.
// Symbol, id and variantCount are never touched.
TEST(DefineAminoAcid, Redefinition) {
  const struct {
    const char* what;
    const char* formula_before;
    const char* site;  // attributes of the defining element
    const char* extra;
    const char* formula;
    const char* achain;
    const char* bchain;
    double pk[4];
  } rows[] = {
      // clang-format off
      {"element's formula replaces the record's", "C2 H4",
       R"(formula="N1" AChain="a1" pkCterm="5")", nullptr,
       "N1", "a1", "b0", {5, -98, -98, -98}},
      {"no formula attribute drops the record's", "C2 H4",
       "", nullptr,
       nullptr, "a0", "b0", {-98, -98, -98, -98}},
      {"extra combines, the element's formula is not read", "C2 H4",
       R"(formula="N1" BChain="b1" pkAside="6")", "H-1 O1",
       "C2 H3 O1", "a0", "b1", {-98, -98, 6, -98}},
      {"both chains and every pK replaced", "C1",
       R"(AChain="a2" BChain="b2" pkCterm="1" pkNterm="2" pkAside="3" pkBside="4")", "C1",
       "C2", "a2", "b2", {1, 2, 3, 4}},
      {"no formula before: the element's, extra dropped", nullptr,
       R"(formula="N1" AChain="")", "O1",
       "N1", "", "b0", {-98, -98, -98, -98}},
      {"no formula before or in the element: none", nullptr,
       "", "O1",
       nullptr, "a0", "b0", {-98, -98, -98, -98}},
      {"an empty formula attribute is a formula", nullptr,
       R"(formula="")", nullptr,
       "", "a0", "b0", {-98, -98, -98, -98}},
      // clang-format on
  };
  std::string xml = "<cases>";
  for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
    xml += "<site case=\"" + std::to_string(i) + "\" " + rows[i].site + "/>";
  }
  const Fragment fragment(xml + "</cases>");

  for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
    const auto& row = rows[i];
    SCOPED_TRACE(row.what);
    AminoAcid record{};
    record.id = checked_strdup("kept", "test");
    record.symbol = 'Q';
    record.formula =
        row.formula_before != nullptr ? checked_strdup(row.formula_before, "test") : nullptr;
    record.AChain = checked_strdup("a0", "test");
    record.BChain = checked_strdup("b0", "test");
    record.variantCount = 2;
    record.pkCterm = 1.5;
    record.pkNterm = 2.5;
    record.pkAside = 3.5;
    record.pkBside = 4.5;
    char* const id = record.id;

    const std::wstring path = L"/cases/site[@case='" + std::to_wstring(i) + L"']";
    EXPECT_EQ(DefineAminoAcid(&record, fragment.element(path.c_str()), row.extra), 0);

    EXPECT_EQ(text_or_null(record.formula), text_or_null(row.formula));
    EXPECT_STREQ(record.AChain, row.achain);
    EXPECT_STREQ(record.BChain, row.bchain);
    EXPECT_EQ(record.pkCterm, row.pk[0]);
    EXPECT_EQ(record.pkNterm, row.pk[1]);
    EXPECT_EQ(record.pkAside, row.pk[2]);
    EXPECT_EQ(record.pkBside, row.pk[3]);
    EXPECT_EQ(record.id, id);
    EXPECT_STREQ(record.id, "kept");
    EXPECT_EQ(record.symbol, 'Q');
    EXPECT_EQ(record.variantCount, 2);
    // The record owns what it holds now (the sanitizer build reports a double release).
    checked_free(record.id, "test");
    checked_free(record.formula, "test");
    checked_free(record.AChain, "test");
    checked_free(record.BChain, "test");
  }
}

// The user residue's formula is the setting's own text: a definition that replaces it, by a
// fixed modification or directly, leaves the setting readable, also when the setting has been
// changed since the build (the sanitizer build reports a release of it as a use after free).
TEST(DefineAminoAcid, UserResidueKeepsTheSettingsText) {
  const char kModifications[] = R"xml(<modifications>
    <mod id="Plus H (u)" type="residue" formula="H1"><site aa="u"/></mod>
    <mod id="site only" type="residue"><site aa="u" formula="N1" pkCterm="3"/></mod>
  </modifications>)xml";
  const struct {
    const char* what;
    bool through_load;  // the fixed modification "Plus H (u)" selected in the load
    const char* extra;  // otherwise DefineAminoAcidSymbol('u', site of "site only", extra)
    const char* formula;
    bool changed_after_build;  // put_user_aa called again before the definition
  } rows[] = {
      {"fixed modification in the load", true, nullptr, "C2 H4", false},
      {"combined with an extra formula", false, "H1", "C2 H4", false},
      {"replaced without an extra formula", false, nullptr, "N1", false},
      {"setting changed after the build", false, nullptr, "N1", true},
  };
  ptxtest::ConfigDir dir(config(residuetest::amino_acids(), kModifications));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_TRUE(ptxtest::in_fresh_process([&] {
      dir.use();
      put_user_aa("C2 H3");
      const char* setting = get_user_aa();
      if (row.through_load) {
        const char* names[] = {"Plus H (u)"};
        ASSERT_EQ(load_configuration(names, 1, nullptr, 0, nullptr, 0), 0);
      } else {
        ASSERT_EQ(load(), 0);
        ASSERT_EQ(record('u').formula, setting);
        if (row.changed_after_build) put_user_aa("S1");
        const CXmlElement site =
            configDocument.selectSingleNode(L"//mod[@id='site only']/site").asElement();
        ASSERT_FALSE(site.empty());
        EXPECT_EQ(DefineAminoAcidSymbol('u', site, row.extra), 0);
      }
      EXPECT_STREQ(record('u').formula, row.formula);
      EXPECT_NE(record('u').formula, setting);
      EXPECT_STREQ(setting, "C2 H3");
      if (!row.changed_after_build) {
        EXPECT_EQ(get_user_aa(), setting);
      }
      // The record's own copy is released by the next definition, the setting still is not.
      const CXmlElement site =
          configDocument.selectSingleNode(L"//mod[@id='site only']/site").asElement();
      EXPECT_EQ(DefineAminoAcidSymbol('u', site, "O1"), 0);
      EXPECT_EQ(std::string(record('u').formula), std::string(row.formula) + " O1");
      EXPECT_STREQ(setting, "C2 H3");
      EXPECT_EQ(record('u').pkCterm, 3.0);
    }));
  }
}

// Definition by letter works on the table's record of that letter, up to code 127.
TEST(DefineAminoAcidSymbol, DefinesTheRecordOfTheLetter) {
  ptxtest::ConfigDir dir(config(residuetest::amino_acids(),
                                R"(<modifications><site id="s" formula="C9" pkBside="1"/>
                                   </modifications>)"));
  EXPECT_TRUE(ptxtest::in_fresh_process([&] {
    dir.use();
    ASSERT_EQ(load(), 0);
    const CXmlElement site = configDocument.selectSingleNode(L"//site[@id='s']").asElement();
    for (const char letter : {'J', '\x7F'}) {
      SCOPED_TRACE(static_cast<int>(letter));
      EXPECT_EQ(DefineAminoAcidSymbol(letter, site, nullptr), 0);
      const AminoAcid& aa = aaTable[static_cast<int>(letter)];
      EXPECT_STREQ(aa.formula, "C9");
      EXPECT_EQ(aa.pkBside, 1.0);
      EXPECT_EQ(aa.symbol, '\0');  // the definition does not set the letter
      EXPECT_STREQ(get_aa_composition(letter), "C9");
    }
  }));
}

// Before any table exists, a definition by letter is a document error, not a write through null.
TEST(DefineAminoAcidSymbol, BeforeTheTable) {
  const Fragment fragment(R"(<site formula="C1"/>)");
  const CXmlElement site = fragment.element(L"/site");
  EXPECT_TRUE(ptxtest::in_fresh_process([&] {
    EXPECT_EQ(document_error_status([&] { DefineAminoAcidSymbol('A', site, nullptr); }), E_POINTER);
  }));
}

// The operations that take an element refuse an empty handle with E_POINTER.
TEST(Definitions, EmptyElementIsADocumentError) {
  const CXmlElement none;
  AminoAcid record{};
  EXPECT_EQ(document_error_status([&] { DefineAminoAcid(&record, none, nullptr); }), E_POINTER);
  EXPECT_EQ(document_error_status([&] { DefineAminoAcid(&record, none, "C1"); }), E_POINTER);
  EXPECT_EQ(document_error_status([&] { HasIsotopeAttribute(none); }), E_POINTER);
  EXPECT_EQ(document_error_status([&] { ReadSiteResidues(none); }), E_POINTER);
  EXPECT_EQ(record.formula, nullptr);
}

// Only the presence of the isotope attribute counts, not its value.
TEST(HasIsotopeAttribute, PresenceOnly) {
  const Fragment fragment(R"(<mods>
    <mod id="empty" isotope=""/><mod id="absent"/><mod id="valued" isotope="15N"/>
  </mods>)");
  EXPECT_TRUE(HasIsotopeAttribute(fragment.element(L"//mod[@id='empty']")));
  EXPECT_FALSE(HasIsotopeAttribute(fragment.element(L"//mod[@id='absent']")));
  EXPECT_TRUE(HasIsotopeAttribute(fragment.element(L"//mod[@id='valued']")));
}

// siteResidues holds the aa letters of a modification's own site children, '*' and sites
// without a letter left out; each call replaces the whole list. Its 8 bytes hold 7 letters.
TEST(ReadSiteResidues, LettersOfTheSites) {
  const Fragment fragment(R"(<mods>
    <mod id="seven"><site aa="A"/><site aa="B"/><site aa="C"/><site aa="D"/><site aa="E"/>
      <site aa="F"/><site aa="G"/></mod>
    <mod id="kr"><site aa="K"/><site aa="*"/><site/><site aa="R"/></mod>
    <mod id="none"/>
    <mod id="seven and a star"><site aa="*"/><site aa="A"/><site aa="B"/><site aa="C"/>
      <site aa="D"/><site aa="E"/><site aa="F"/><site aa="G"/></mod>
    <mod id="children only"><group><site aa="K"/></group><site aa="Rx"/></mod>
  </mods>)");
  const struct {
    const wchar_t* id;
    const char* expected;
  } rows[] = {
      {L"seven", "ABCDEFG"},   {L"kr", "KR"}, {L"none", ""}, {L"seven and a star", "ABCDEFG"},
      {L"children only", "R"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expected);
    const std::wstring path = std::wstring(L"//mod[@id='") + row.id + L"']";
    ReadSiteResidues(fragment.element(path.c_str()));
    EXPECT_STREQ(siteResidues, row.expected);
  }
}

// An eighth letter is refused with a message naming the modification (escaped).
TEST(ReadSiteResidues, EighthLetterIsFatal) {
  const Fragment fragment(R"(<mods><mod id="SILAC K&amp;R &lt;8&gt;">
    <site aa="A"/><site aa="B"/><site aa="C"/><site aa="D"/><site aa="E"/><site aa="F"/>
    <site aa="G"/><site aa="H"/></mod></mods>)");
  const CXmlElement mod = fragment.element(L"//mod");
  expect_fatal([&] { ReadSiteResidues(mod); },
               "<br><b>ERROR:</b> The SILAC modification 'SILAC K&amp;R &lt;8&gt;' names more "
               "than 7 site residues.\n");
}

}  // namespace
