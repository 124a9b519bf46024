// pxchem mass and the library's counts: a symbol written twice weighs with both terms, and a
// count the library refuses is refused by pxchem, with nothing printed however much came before.
#include <gtest/gtest.h>

#include <string>

#include "run_tool.h"
#include "support/config_fixture.h"
#include "tool_fixture.h"

namespace {

using ptxtest::run_pxchem;
using ptxtest::ToolRun;

TEST(PxchemMassCounts, RepeatedSymbolsAndCountsOutOfRange) {
  const ptxtest::ConfigDir config(ptxtest::config_with());
  const ToolRun summed = run_pxchem({"--params", config.path(), "mass", "C2 H4 C1", "C3 H4"});
  EXPECT_EQ(summed.exit_status, 0) << summed.err;
  EXPECT_EQ(summed.out, "40.0313001284\n40.0313001284\n");

  // More lines before it than the output buffer holds.
  std::string input;
  for (int i = 0; i < 120000; ++i) input += "C2 H4\n";
  input += "H2 C99999999999\n";
  const ToolRun refused = run_pxchem({"--params", config.path(), "mass", "--file", "-"}, input);
  EXPECT_EQ(refused.exit_status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            "pxchem: line 120001: 'H2 C99999999999': the count of the element 'C' is outside "
            "the range of a 32-bit count\n");
}

}  // namespace
