// The amino-acid table in both orders of the first request: a formula mass first (the load
// runs inside the element-table build) or the loader first. Either way the table is built once,
// before any residue is weighed, every letter of aaSymbols is weighed once, and the accessors
// hand out that same table afterwards. ensure_elements_loaded is wrapped at link time to see
// the table at each weighing; the element tables themselves are watched in
// tests/chemconfig/nested_build_test.cpp.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "chemconfig/config_loader.h"
#include "common/settings.h"
#include "formula/formula.h"
#include "residue_config.h"
#include "residues/amino_acids.h"
#include "support/child_process.h"
#include "support/config_fixture.h"
#include "support/element_build_watch.h"

namespace {

struct Seen {
  AminoAcid* table;
  char* symbols;
};
std::vector<Seen> seen;

}  // namespace

void ptxtest::watch_ensure_elements_loaded() {
  seen.push_back(Seen{aaTable, aaSymbols});
  ptxtest::real_ensure_elements_loaded();
}

namespace {

using residuetest::entry;

TEST(AminoAcidBuildOrder, TableBuiltOnceInEitherOrder) {
  ptxtest::ConfigDir dir(residuetest::config(residuetest::amino_acids()));
  for (const bool formula_first : {true, false}) {
    SCOPED_TRACE(formula_first ? "formula mass first" : "loader first");
    EXPECT_TRUE(ptxtest::in_fresh_process([&] {
      dir.use();
      put_user_aa("C7");
      if (formula_first) {
        EXPECT_EQ(formula_average_mass("C2"), 24.0);
      } else {
        EXPECT_EQ(residuetest::load(), 0);
      }
      ASSERT_NE(aaTable, nullptr);
      EXPECT_STREQ(aaSymbols, "ABCDEFGHIKLMNPQRSTVWXYZu");
      // One weighing per letter of aaSymbols, all on the one table; then the outer request.
      const size_t weighings = std::strlen(aaSymbols);
      ASSERT_EQ(seen.size(), weighings + (formula_first ? 1 : 0));
      for (size_t i = 0; i < weighings; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[formula_first ? i + 1 : i].table, aaTable);
        EXPECT_EQ(seen[formula_first ? i + 1 : i].symbols, aaSymbols);
      }
      if (formula_first) {
        EXPECT_EQ(seen.front().table, nullptr);
      }

      EXPECT_EQ(entry(aaMass, 'B'), residuetest::standard_mass('D'));
      EXPECT_EQ(entry(aaMass, 'X'), residuetest::standard_mass('L'));
      EXPECT_EQ(entry(aaMass, 'Z'), residuetest::standard_mass('E'));
      EXPECT_EQ(entry(aaMass, 'u'), 84.0);

      // Later requests build nothing again.
      AminoAcid* table = nullptr;
      EXPECT_EQ(GetAminoAcidTable(&table), 0);
      EXPECT_EQ(table, aaTable);
      const size_t before = seen.size();
      EXPECT_STREQ(get_aa_composition('K'), "C9");
      EXPECT_EQ(residuetest::load(), 0);
      EXPECT_EQ(seen.size(), before);
    }));
  }
}

}  // namespace
