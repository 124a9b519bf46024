// A residue as a program's first chemistry request: the accessors load the configuration first
// (the nested build), as a formula mass does, whichever of them comes first; a second
// InitAminoAcids after the build changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "chemconfig/config_loader.h"
#include "common/settings.h"
#include "formula/formula.h"
#include "residue_config.h"
#include "residues/amino_acids.h"
#include "support/child_process.h"
#include "support/config_fixture.h"
#include "support/expected_texts.h"

namespace ptxtest {
namespace {

using residuetest::entry;

// Each first request, in a fresh process; all of them leave the same table behind.
TEST(AminoAcidFirstCall, EveryOrderLoadsTheConfigurationFirst) {
  ConfigDir dir(residuetest::config(residuetest::amino_acids()));
  const struct {
    const char* what;
    void (*first)();
  } cases[] = {
      {"get_aa_composition", [] { EXPECT_STREQ(get_aa_composition('K'), "C9"); }},
      {"get_aa_pk_values",
       [] {
         double pk[4] = {0, 0, 0, 0};
         EXPECT_EQ(get_aa_pk_values('K', &pk[0], &pk[1], &pk[2], &pk[3]), 0);
         EXPECT_EQ(pk[0], residuetest::standard_pk('K', 0));
         EXPECT_EQ(pk[3], residuetest::standard_pk('K', 3));
       }},
      {"a formula mass", [] { EXPECT_EQ(formula_average_mass("C2"), 24.0); }},
      {"the loader", [] { EXPECT_EQ(residuetest::load(), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(in_fresh_process([&] {
      dir.use();
      ASSERT_EQ(config_loaded, 0);
      c.first();
      EXPECT_EQ(config_loaded, 1);
      ASSERT_NE(aaTable, nullptr);
      EXPECT_STREQ(aaSymbols, residuetest::kSymbols);
      EXPECT_EQ(entry(aaMass, 'B'), residuetest::standard_mass('D'));
      EXPECT_STREQ(get_aa_composition('W'), "C19");
      AminoAcid* table = nullptr;
      EXPECT_EQ(GetAminoAcidTable(&table), 0);
      EXPECT_EQ(table, aaTable);
      // The load ran once: a later one does nothing.
      EXPECT_EQ(residuetest::load(), 0);
      EXPECT_EQ(table, aaTable);
    }));
  }
}

// A residue asked for first, with no configuration to load: the loader's fatal message, not a
// document error escaping the accessor.
TEST(AminoAcidFirstCall, WithoutAConfigurationEndsWithTheLoadersMessage) {
  const ChildResult child = run_in_child([] {
    put_params_dir("no such directory");
    get_aa_composition('A');
  });
  EXPECT_EQ(child.signal, 0);
  EXPECT_EQ(child.exit_status, 1);
  const std::string head =
      kErrorBanner + "<br><b>ERROR:</b> Failed to open no such directory/pxconfig.xml.\n";
  EXPECT_EQ(child.out.substr(0, head.size()), head) << child.out;
}

// InitAminoAcids after the build returns 0 and changes nothing: the table, the lists and the
// accessors stay as the build left them, even with a user residue set since.
TEST(AminoAcidFirstCall, InitAminoAcidsAgainChangesNothing) {
  ConfigDir dir(residuetest::config(residuetest::amino_acids()));
  EXPECT_TRUE(in_fresh_process([&] {
    dir.use();
    ASSERT_EQ(residuetest::load(), 0);
    AminoAcid* const table = aaTable;
    char* const symbols = aaSymbols;
    const char* const k = get_aa_composition('K');
    put_user_aa("C7");
    EXPECT_EQ(InitAminoAcids(), 0);
    EXPECT_EQ(aaTable, table);
    EXPECT_EQ(aaSymbols, symbols);
    EXPECT_STREQ(aaSymbols, residuetest::kSymbols);
    EXPECT_EQ(get_aa_composition('K'), k);
    EXPECT_EQ(entry(aaMass, 'u'), 0.0);
  }));
}

}  // namespace
}  // namespace ptxtest
