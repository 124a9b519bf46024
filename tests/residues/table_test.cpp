// The amino-acid table build: residue lists, records and per-letter arrays, the user residue and
// the CNBr residue, the accessors, and the fatal paths of the build and the accessors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chemconfig/config_document.h"
#include "chemconfig/config_loader.h"
#include "common/fatal_error.h"
#include "common/settings.h"
#include "residue_config.h"
#include "residues/amino_acids.h"
#include "residues/definitions.h"
#include "support/child_process.h"
#include "support/config_fixture.h"

namespace {

using residuetest::amino_acids;
using residuetest::config;
using residuetest::document_error_status;
using residuetest::entry;
using residuetest::expect_fatal;
using residuetest::load;
using residuetest::record;
using residuetest::standard_mass;
using residuetest::standard_pk;

const double* const kArrays[] = {aaPkCterm, aaPkNterm, aaPkAside, aaPkBside};

void expect_lists(const char* symbols, const char* sources, const char* no_bz,
                  const char* sources_no_bz, const char* no_ikx) {
  EXPECT_STREQ(aaSymbols, symbols);
  EXPECT_STREQ(aaSymbolSources, sources);
  EXPECT_STREQ(aaSymbolsNoBZ, no_bz);
  EXPECT_STREQ(aaSymbolSourcesNoBZ, sources_no_bz);
  EXPECT_STREQ(aaSymbolsNoIKX, no_ikx);
}

void expect_initial_lists() {
  expect_lists(residuetest::kSymbols, residuetest::kSymbolSources, residuetest::kSymbolsNoBZ,
               residuetest::kSymbolSourcesNoBZ, residuetest::kSymbolsNoIKX);
}

// The letter has no per-letter entries: its mass and its four pK values read 0.
void expect_no_entries(char letter) {
  SCOPED_TRACE(std::string("letter code ") + std::to_string(static_cast<unsigned char>(letter)));
  const int i = static_cast<unsigned char>(letter);
  EXPECT_EQ(aaMass[i], 0.0);
  for (const double* array : kArrays) EXPECT_EQ(array[i], 0.0);
}

void expect_untouched(const AminoAcid& aa) {
  EXPECT_EQ(aa.id, nullptr);
  EXPECT_EQ(aa.symbol, '\0');
  EXPECT_EQ(aa.formula, nullptr);
  EXPECT_EQ(aa.AChain, nullptr);
  EXPECT_EQ(aa.BChain, nullptr);
  EXPECT_EQ(aa.variantCount, 0);
  EXPECT_EQ(aa.pkCterm, 0.0);
  EXPECT_EQ(aa.pkNterm, 0.0);
  EXPECT_EQ(aa.pkAside, 0.0);
  EXPECT_EQ(aa.pkBside, 0.0);
}

// Every letter of aaSymbols takes the mass and the pK values of its source letter's record: its
// own, except B (D), X (L) and Z (E). Letters in no list have no entries, and a record no
// element defined reads all zero.
TEST(AminoAcidTable, ListsAndPerLetterArrays) {
  ptxtest::ConfigDir dir(config(amino_acids()));
  EXPECT_TRUE(ptxtest::in_fresh_process([&] {
    dir.use();
    ASSERT_EQ(load(), 0);
    expect_initial_lists();
    const struct {
      char letter, source;
    } rows[] = {{'B', 'D'}, {'X', 'L'}, {'Z', 'E'}, {'D', 'D'}, {'L', 'L'},
                {'E', 'E'}, {'A', 'A'}, {'K', 'K'}, {'Y', 'Y'}};
    for (const auto& row : rows) {
      SCOPED_TRACE(row.letter);
      EXPECT_EQ(aaMass[static_cast<int>(row.letter)], standard_mass(row.source));
      for (int w = 0; w < 4; ++w) {
        EXPECT_EQ(kArrays[w][static_cast<int>(row.letter)], standard_pk(row.source, w));
      }
    }
    for (const char* p = aaSymbols; *p != '\0'; ++p) EXPECT_NE(aaMass[static_cast<int>(*p)], 0.0);
    for (const char letter : {'J', 'O', 'U', 'u', 'o', 'a', '\0', '\x7F'}) {
      expect_no_entries(letter);
    }
    expect_untouched(record('J'));
    const AminoAcid& k = record('K');
    EXPECT_EQ(k.symbol, 'K');
    EXPECT_STREQ(k.id, "resK");
    EXPECT_STREQ(k.formula, "C9");
    EXPECT_EQ(k.AChain, nullptr);
    EXPECT_EQ(k.variantCount, 0);
  }));
}

// A non-empty user residue appends 'u' to all five lists, with the setting's own text as its
// formula and -98 for its pK values whatever its record holds; the empty default appends
// nothing and leaves the record as the configuration defined it.
TEST(AminoAcidTable, UserResidue) {
  const std::string configured_u =
      R"(<aa symbol="u" id="configured" formula="C30" pkCterm="1" pkNterm="2" pkAside="3" pkBside="4"/>)";
  ptxtest::ConfigDir dir(config(amino_acids({}, configured_u)));
  for (const char* setting : {"", "C7"}) {
    SCOPED_TRACE(setting);
    EXPECT_TRUE(ptxtest::in_fresh_process([&] {
      dir.use();
      put_user_aa(setting);
      ASSERT_EQ(load(), 0);
      const AminoAcid& u = record('u');
      if (setting[0] == '\0') {
        expect_initial_lists();
        EXPECT_STREQ(u.id, "configured");
        EXPECT_STREQ(u.formula, "C30");
        expect_no_entries('u');
      } else {
        expect_lists("ABCDEFGHIKLMNPQRSTVWXYZu", "ADCDEFGHIKLMNPQRSTVWLYEu",
                     "ACDEFGHIKLMNPQRSTVWXYu", "ACDEFGHIKLMNPQRSTVWLYu", "ACDEFGHLMNPQRSTVWYu");
        EXPECT_STREQ(u.id, "UserAA");
        EXPECT_EQ(u.formula, get_user_aa());
        EXPECT_EQ(entry(aaMass, 'u'), 84.0);
        for (const double* array : kArrays) EXPECT_EQ(entry(array, 'u'), -98.0);
      }
      EXPECT_EQ(u.symbol, 'u');
      EXPECT_EQ(u.pkCterm, 1.0);  // the record keeps what the configuration gave
      EXPECT_EQ(u.pkBside, 4.0);
      double pk[4] = {0, 0, 0, 0};
      EXPECT_EQ(get_aa_pk_values('u', &pk[0], &pk[1], &pk[2], &pk[3]), 0);
      for (const double value : pk) EXPECT_EQ(value, -98.0);
    }));
  }
}

const char kHomoserine[] = R"(<aa symbol="o" id="homoserine" formula="C4" pkCterm="2"/>)";

void expect_cnbr_record() {
  const AminoAcid& o = record('o');
  EXPECT_EQ(o.symbol, 'o');
  EXPECT_STREQ(o.id, "homoserine");
  EXPECT_STREQ(o.formula, "C4");
  EXPECT_EQ(o.pkCterm, 2.0);
  EXPECT_EQ(o.pkNterm, -98.0);
}

// The residue 'o' takes part only when the enzyme is exactly "CNBr" or the program exactly
// "qxfragment": then the build appends it to the two NoBZ lists (before 'u') and defines its
// record, which gets no per-letter entries; otherwise its element is ignored.
TEST(AminoAcidTable, CnbrResidueInTheBuild) {
  const struct {
    const char* enzyme;
    const char* program;
    const char* user_aa;
    bool active;
  } rows[] = {
      {"Trypsin", nullptr, "", false},       {"CNBr", nullptr, "", true},
      {"cnbr", nullptr, "", false},          {"CNBr ", nullptr, "", false},
      {"Trypsin", "qxfragment", "", true},   {"Trypsin", "qxFragment", "", false},
      {"Trypsin", "qxfragment2", "", false}, {"CNBr", "qxfragment", "", true},
      {"CNBr", nullptr, "C7", true},
  };
  ptxtest::ConfigDir dir(config(amino_acids({}, kHomoserine)));
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.enzyme) + " / " + (row.program ? row.program : "(none)") + " / '" +
                 row.user_aa + "'");
    EXPECT_TRUE(ptxtest::in_fresh_process([&] {
      dir.use();
      put_enzyme(row.enzyme);
      put_program_id(row.program);
      put_user_aa(row.user_aa);
      ASSERT_EQ(load(), 0);
      const std::string u = row.user_aa[0] != '\0' ? "u" : "";
      const std::string o = row.active ? "o" : "";
      EXPECT_EQ(aaSymbolsNoBZ, residuetest::kSymbolsNoBZ + o + u);
      EXPECT_EQ(aaSymbolSourcesNoBZ, residuetest::kSymbolSourcesNoBZ + o + u);
      EXPECT_EQ(aaSymbols, residuetest::kSymbols + u);
      EXPECT_EQ(aaSymbolsNoIKX, residuetest::kSymbolsNoIKX + u);
      if (row.active) {
        expect_cnbr_record();
      } else {
        expect_untouched(record('o'));
      }
      expect_no_entries('o');
      EXPECT_EQ(AddCnbrResidue(false), row.active);
      EXPECT_EQ(aaSymbolsNoBZ, residuetest::kSymbolsNoBZ + o + u);
    }));
  }
}

// After a build without 'o', AddCnbrResidue(true) under "CNBr" appends it and defines its
// record from the aa element with symbol 'o' (nothing to define without one); a second call
// changes nothing.
TEST(AminoAcidTable, CnbrResidueAddedLater) {
  for (const bool with_element : {true, false}) {
    SCOPED_TRACE(with_element ? "with an 'o' element" : "without an 'o' element");
    ptxtest::ConfigDir dir(config(amino_acids({}, with_element ? kHomoserine : "")));
    EXPECT_TRUE(ptxtest::in_fresh_process([&] {
      dir.use();
      ASSERT_EQ(load(), 0);
      expect_initial_lists();
      expect_untouched(record('o'));
      EXPECT_FALSE(AddCnbrResidue(true));
      expect_initial_lists();

      put_enzyme("CNBr");
      EXPECT_TRUE(AddCnbrResidue(true));
      const std::string no_bz = std::string(residuetest::kSymbolsNoBZ) + "o";
      const std::string sources_no_bz = std::string(residuetest::kSymbolSourcesNoBZ) + "o";
      EXPECT_EQ(aaSymbolsNoBZ, no_bz);
      EXPECT_EQ(aaSymbolSourcesNoBZ, sources_no_bz);
      EXPECT_STREQ(aaSymbols, residuetest::kSymbols);
      if (with_element) {
        expect_cnbr_record();
      } else {
        expect_untouched(record('o'));
      }
      const AminoAcid before = record('o');

      for (const bool define : {true, false}) {
        EXPECT_TRUE(AddCnbrResidue(define));
        EXPECT_EQ(aaSymbolsNoBZ, no_bz);
        EXPECT_EQ(aaSymbolSourcesNoBZ, sources_no_bz);
        EXPECT_EQ(record('o').id, before.id);
        EXPECT_EQ(record('o').formula, before.formula);
      }
    }));
  }
}

// Records the lists do not drive: a second aa element with a letter redefines its record
// (chains only where given; the first id stays reachable, which the sanitizer build checks),
// a letter in no list is stored without per-letter entries, an empty symbol defines record 0
// and a longer one stands for its first letter.
TEST(AminoAcidTable, RecordsOutsideTheLists) {
  const std::string twice =
      R"(<aa symbol="K" id="first" formula="C9" AChain="a1" BChain="b1" pkCterm="1" pkNterm="2" pkAside="3" pkBside="4"/>)"
      R"(<aa symbol="K" id="second" formula="C40" BChain="b2" pkCterm="7"/>)";
  const std::string outside =
      R"(<aa symbol="J" id="jay" formula="C50" pkCterm="5"/><aa symbol="" id="zero" formula="C1"/>)"
      R"(<aa symbol="jx" id="jay, small" pkNterm="6"/>)";
  ptxtest::ConfigDir dir(config(amino_acids({{'K', twice}}, outside)));
  EXPECT_TRUE(ptxtest::in_fresh_process([&] {
    dir.use();
    ASSERT_EQ(load(), 0);
    const AminoAcid& k = record('K');
    EXPECT_STREQ(k.id, "second");
    EXPECT_STREQ(k.formula, "C40");
    EXPECT_STREQ(k.AChain, "a1");
    EXPECT_STREQ(k.BChain, "b2");
    EXPECT_EQ(k.pkCterm, 7.0);
    EXPECT_EQ(k.pkNterm, -98.0);
    EXPECT_EQ(k.pkAside, -98.0);
    EXPECT_EQ(k.pkBside, -98.0);
    EXPECT_EQ(entry(aaMass, 'K'), 480.0);
    EXPECT_EQ(entry(aaPkCterm, 'K'), 7.0);
    EXPECT_EQ(entry(aaPkBside, 'K'), -98.0);

    const AminoAcid& j = record('J');
    EXPECT_EQ(j.symbol, 'J');
    EXPECT_STREQ(j.id, "jay");
    EXPECT_STREQ(j.formula, "C50");
    EXPECT_EQ(j.pkCterm, 5.0);
    expect_no_entries('J');

    const AminoAcid& zero = aaTable[0];
    EXPECT_EQ(zero.symbol, '\0');
    EXPECT_STREQ(zero.id, "zero");
    EXPECT_STREQ(zero.formula, "C1");
    expect_no_entries('\0');

    EXPECT_EQ(record('j').symbol, 'j');
    EXPECT_STREQ(record('j').id, "jay, small");
    EXPECT_EQ(record('j').formula, nullptr);
    EXPECT_EQ(record('j').pkNterm, 6.0);
    expect_untouched(record('x'));
    expect_initial_lists();
  }));
}

// The accessors on letters no element defined: four zero pK values, and a fatal message
// naming the letter for its composition (as for a defined letter without a formula).
TEST(AminoAcidTable, AccessorsOnLettersWithoutAFormula) {
  ptxtest::ConfigDir dir(config(amino_acids({}, R"(<aa symbol="J" pkCterm="5"/>)")));
  EXPECT_TRUE(ptxtest::in_fresh_process([&] {
    dir.use();
    ASSERT_EQ(load(), 0);
    double pk[4] = {1, 1, 1, 1};
    EXPECT_EQ(get_aa_pk_values('a', &pk[0], &pk[1], &pk[2], &pk[3]), 0);
    for (const double value : pk) EXPECT_EQ(value, 0.0);
    EXPECT_EQ(get_aa_pk_values('J', &pk[0], &pk[1], &pk[2], &pk[3]), 0);
    EXPECT_EQ(pk[0], 5.0);
    EXPECT_EQ(pk[1], -98.0);
  }));
  for (const char letter : {'a', 'J', '<'}) {
    SCOPED_TRACE(letter);
    const std::string shown = letter == '<' ? "&lt;" : std::string(1, letter);
    expect_fatal(
        [&] {
          dir.use();
          load();
          get_aa_composition(letter);
        },
        "\nThere is no ElementalComposition entry in the file msparams_ptx/pxconfig.xml for "
        "the amino acid " +
            shown + ".\n<P>Please notify the server administrator about this error message. ");
  }
}

// A residue of the source list without a formula (no formula attribute, or no element at all)
// stops the build with the message naming the source letter.
TEST(AminoAcidTable, MissingFormulaStopsTheBuild) {
  const struct {
    const char* what;
    char letter;
    std::string replacement;
  } rows[] = {
      {"K without a formula attribute", 'K', R"(<aa symbol="K" id="lysine" pkCterm="1"/>)"},
      {"no element for D (the source of B)", 'D', ""},
      {"no element for W", 'W', ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ptxtest::ConfigDir dir(config(amino_acids({{row.letter, row.replacement}})));
    expect_fatal(
        [&] {
          dir.use();
          load();
        },
        std::string("\nThere is no ElementalComposition entry in the file "
                    "msparams_ptx/pxconfig.xml for the amino acid ") +
            row.letter + ".\n<P>Please notify the server administrator about this error message. ");
  }
}

// A document without <aminoAcids>: the lists are set up, no table is obtained, the error leaves
// the loader with config_loaded set, and later requests neither load nor read through null.
TEST(AminoAcidTable, DocumentWithoutAminoAcids) {
  ptxtest::ConfigDir dir(R"(<pxconfig><elements/><modifications/></pxconfig>)");
  EXPECT_TRUE(ptxtest::in_fresh_process([&] {
    dir.use();
    EXPECT_EQ(document_error_status([] { load(); }), E_POINTER);
    EXPECT_EQ(config_loaded, 1);
    expect_initial_lists();
    EXPECT_EQ(aaTable, nullptr);
    EXPECT_TRUE(aminoAcidsElement.empty());
    EXPECT_EQ(load(), 0);
    EXPECT_EQ(document_error_status([] { get_aa_composition('A'); }), E_POINTER);
    double pk[4];
    EXPECT_EQ(document_error_status([&] { get_aa_pk_values('A', &pk[0], &pk[1], &pk[2], &pk[3]); }),
              E_POINTER);
  }));
}

// ---- Guards --------------------------------------------------------------------------------

const char kNot7Bit[] =
    "<br><b>ERROR:</b> The residue letter '%s' (character code %d) is not a 7-bit character: "
    "the amino-acid table holds the letters 0 to 127 only.\n";

std::string not_7_bit(char letter) {
  char text[300];
  const char shown[2] = {letter, '\0'};
  std::snprintf(text, sizeof text, kNot7Bit, shown, static_cast<unsigned char>(letter));
  return text;
}

// A letter from a caller indexes the table only below 128: 127 is taken, 128 and 255 are
// refused by each operation that takes a letter.
TEST(ResidueLetterGuard, FromACaller) {
  ptxtest::ConfigDir dir(
      config(amino_acids({}, R"(<aa symbol="&#127;" formula="C60" pkAside="8"/>)"),
             R"(<modifications><site id="s" formula="C2"/></modifications>)"));
  EXPECT_TRUE(ptxtest::in_fresh_process([&] {
    dir.use();
    ASSERT_EQ(load(), 0);
    EXPECT_STREQ(get_aa_composition('\x7F'), "C60");
    double pk[4];
    EXPECT_EQ(get_aa_pk_values('\x7F', &pk[0], &pk[1], &pk[2], &pk[3]), 0);
    EXPECT_EQ(pk[2], 8.0);
    EXPECT_EQ(aaTable[127].symbol, '\x7F');
  }));
  const struct {
    const char* operation;
    void (*call)(char letter);
  } operations[] = {
      {"DefineAminoAcidSymbol",
       [](char letter) {
         DefineAminoAcidSymbol(
             letter, configDocument.selectSingleNode(L"//site[@id='s']").asElement(), nullptr);
       }},
      {"get_aa_composition", [](char letter) { get_aa_composition(letter); }},
      {"get_aa_pk_values",
       [](char letter) {
         double pk[4];
         get_aa_pk_values(letter, &pk[0], &pk[1], &pk[2], &pk[3]);
       }},
  };
  for (const auto& operation : operations) {
    for (const char letter : {'\x80', '\xFF'}) {
      SCOPED_TRACE(std::string(operation.operation) + " " +
                   std::to_string(static_cast<unsigned char>(letter)));
      expect_fatal(
          [&] {
            dir.use();
            load();
            operation.call(letter);
          },
          not_7_bit(letter));
    }
  }
}

// A symbol from the configuration whose first character has a code of 128 or more is refused
// with a message naming the element's place in the section, whatever its low 8 bits are;
// 127 is taken.
TEST(ResidueLetterGuard, FromTheConfiguration) {
  const struct {
    const char* what;
    const char* symbol;  // the attribute's text as written in the file
    const char* shown;   // the symbol in the message (the C locale shows '?' for the rest)
  } rows[] = {
      {"U+0080", "&#128;", "?"},
      {"e acute", "\xC3\xA9", "?"},
      {"a lone byte 0xC3", "\xC3", "?"},
      {"L stroke (low byte 'A')", "\xC5\x81", "?"},
      {"U+0100 (low byte 0)", "&#x100;", "?"},
      {"U+0143 then K (low byte 'C')", "&#x143;K", "?K"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string bad = std::string("<aa symbol=\"") + row.symbol + "\" formula=\"C3\"/>";
    ptxtest::ConfigDir dir(config(amino_acids({}, "", R"(<aa symbol="J" formula="C1"/>)" + bad)));
    expect_fatal(
        [&] {
          dir.use();
          load();
        },
        std::string("<br><b>ERROR:</b> Amino acid 2 (") + row.shown +
            ") of the &lt;aminoAcids&gt; section in " + dir.path() +
            "/pxconfig.xml has a symbol that is not a 7-bit character.\n");
  }
}

// An aa element needs a symbol attribute: without one it is refused with its place.
TEST(ResidueLetterGuard, SymbolAttributeRequired) {
  ptxtest::ConfigDir dir(config(
      amino_acids({}, "", R"(<aa symbol="J" formula="C1"/><aa id="nameless" formula="C3"/>)")));
  expect_fatal(
      [&] {
        dir.use();
        load();
      },
      "<br><b>ERROR:</b> Amino acid 2 of the &lt;aminoAcids&gt; section in " + dir.path() +
          "/pxconfig.xml has no symbol.\n");
}

// A residue list holds 31 letters: the 31st fits, the 32nd is refused with a message naming the
// list and the letter (escaped).
TEST(ResidueLists, AppendStopsAtThirtyOneLetters) {
  ptxtest::ConfigDir dir(config(amino_acids()));
  EXPECT_TRUE(ptxtest::in_fresh_process([&] {
    dir.use();
    ASSERT_EQ(load(), 0);
    for (const char* p = "abcdefgh"; *p != '\0'; ++p) {
      append_residue_letter(aaSymbols, "aaSymbols", *p);
    }
    EXPECT_STREQ(aaSymbols, "ABCDEFGHIKLMNPQRSTVWXYZabcdefgh");
  }));
  expect_fatal(
      [&] {
        dir.use();
        load();
        for (const char* p = "abcdefgh"; *p != '\0'; ++p) {
          append_residue_letter(aaSymbols, "aaSymbols", *p);
        }
        append_residue_letter(aaSymbols, "aaSymbols", '<');
      },
      "<br><b>ERROR:</b> The residue list aaSymbols is full (31 letters): the residue '&lt;' "
      "cannot be added.\n");
}

}  // namespace
