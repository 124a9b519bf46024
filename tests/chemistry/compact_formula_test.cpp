// Formulas written compactly, as other tools write them, read over an element table: the
// longest symbol first with no going back, counts summed per symbol in first-seen order, and
// what is refused with where reading stops. The library's own formula functions keep their
// grammar: "CH4" through them still names 'CH'.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chemconfig/config_loader.h"
#include "chemistry/formula_problem.h"
#include "common/settings.h"
#include "formula/formula.h"
#include "support/child_process.h"

namespace {

const std::vector<ptx::ElementEntry> kTable = {
    {"H", 1.0}, {"C", 12.0}, {"N", 14.0}, {"O", 16.0}, {"Cx", 13.0}, {"Cl", 35.0}, {"Ca", 40.0}};

TEST(CompactFormula, Table) {
  const struct {
    std::string text;
    bool ok;
    const char* formula;  // when ok
    size_t stop;          // when refused
  } cases[] = {
      // Read: counts of one when written without; the longest symbol at each place.
      {"C6H12O6", true, "C6 H12 O6", 0},
      {"H2O", true, "H2 O1", 0},
      {"CH4", true, "C1 H4", 0},
      {"CxH4", true, "Cx1 H4", 0},
      {"CaCl2", true, "Ca1 Cl2", 0},
      {"H-2O-1", true, "H-2 O-1", 0},
      {"C0", true, "C0", 0},
      // A symbol written twice counts twice, in the place it first stands.
      {"CH3CH3", true, "C2 H6", 0},
      {"HC2H-1", true, "H0 C2", 0},
      {"C2147483647", true, "C2147483647", 0},
      {"C-2147483648", true, "C-2147483648", 0},
      // Refused: no symbol where one belongs (a leading digit, parentheses, '+', a space, a
      // letter that starts no symbol, no going back from 'Co' to C), '-' without digits, the
      // 32-bit range, an empty text.
      {"13C6", false, "", 0},
      {"C6(H2O)6", false, "", 2},
      {"C+H", false, "", 1},
      {"C H4", false, "", 1},
      {"Co", false, "", 1},
      {"CX", false, "", 1},
      {"C-H", false, "", 1},
      {"H2C2147483648", false, "", 2},
      {"C-2147483649", false, "", 0},
      {"C2147483647C1", false, "", 11},
      {"C99999999999999999999", false, "", 0},
      {std::string("C2\0H", 4), false, "", 2},
      {"", false, "", 0},
  };
  const ptx::CompactFormulaReader reader(kTable);  // one reader kept across the texts
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ptx::CompactFormula r = ptx::read_compact_formula(c.text.data(), c.text.size(), kTable);
    EXPECT_EQ(r.ok, c.ok);
    if (c.ok) {
      EXPECT_EQ(r.formula, c.formula);
    } else {
      EXPECT_EQ(r.stop, c.stop);
    }
    const ptx::CompactFormula kept = reader.read(c.text.data(), c.text.size());
    EXPECT_EQ(kept.ok, r.ok);
    EXPECT_EQ(kept.formula, r.formula);
    EXPECT_EQ(kept.stop, r.stop);
  }
}

// The prepared reader looks symbols of one and two bytes up directly and tries the longer ones
// in turn: a three-letter symbol over its two-letter prefix, the prefix where the third letter
// differs, a symbol at the text's end, a symbol of the table written twice (its first entry),
// and the terms as written.
TEST(CompactFormula, PreparedReaderTerms) {
  const std::vector<ptx::ElementEntry> table = {{"C", 12.0},   {"Cl", 35.0}, {"Clx", 37.0},
                                                {"H", 1.0},    {"C", 99.0},  {"Hex", 162.0},
                                                {"N", 14.0}};
  const ptx::CompactFormulaReader reader(table);
  EXPECT_TRUE(reader.letter_symbols());
  const struct {
    std::string text;
    std::vector<std::pair<size_t, int32_t>> terms;  // entry, count; none when refused
    size_t written_or_stop;
  } cases[] = {
      {"ClxH2", {{2, 1}, {3, 2}}, 2},
      {"ClH", {{1, 1}, {3, 1}}, 2},
      {"HCl", {{3, 1}, {1, 1}}, 2},
      {"HexHe", {}, 4},  // 'He' is no symbol: H then 'e', refused there
      {"CH3CH3", {{0, 2}, {3, 6}}, 4},
      {"NCl-1Clx2", {{6, 1}, {1, -1}, {2, 2}}, 3},
      {"Cl", {{1, 1}}, 1},
      {"C", {{0, 1}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<ptx::CompactFormulaReader::Term> terms;
    size_t stop = 0, written = 0;
    const bool ok = reader.read_terms(c.text.data(), c.text.size(), &terms, &stop, &written);
    ASSERT_EQ(ok, !c.terms.empty());
    if (!ok) {
      EXPECT_EQ(stop, c.written_or_stop);
      continue;
    }
    EXPECT_EQ(written, c.written_or_stop);
    ASSERT_EQ(terms.size(), c.terms.size());
    for (size_t k = 0; k < terms.size(); ++k) {
      EXPECT_EQ(terms[k].entry, c.terms[k].first) << k;
      EXPECT_EQ(terms[k].count, c.terms[k].second) << k;
    }
  }
  // A table with a symbol of other characters says so; the reading still matches bytes.
  const ptx::CompactFormulaReader odd({{"C", 12.0}, {"C13", 13.0}});
  EXPECT_FALSE(odd.letter_symbols());
  EXPECT_EQ(odd.read("C132", 4).formula, "C132");
}

// The library's grammar is unchanged: its weighing still ends the process on "CH4".
TEST(CompactFormula, LibraryFunctionsKeepTheirGrammar) {
  const ptxtest::ChildResult child = ptxtest::run_in_child([] {
    put_params_dir(PTX_SHIPPED_PARAMS);
    formula_monoisotopic_mass("CH4");
  });
  EXPECT_EQ(child.exit_status, 1);
  EXPECT_NE(child.out.find("The element: CH is not defined in the file . The element was present in "
                           "the formula: CH4."),
            std::string::npos)
      << child.out;
}

}  // namespace
