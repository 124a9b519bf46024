// pxchem's table of commands against the commands themselves: every option the table gives a
// command (the usage, the man page and the completion list them) is one the command takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_tool.h"
#include "support/config_fixture.h"
#include "tool_fixture.h"
#include "tools/commands.h"

namespace ptxtest {
namespace {

TEST(CommandTable, EveryListedOptionIsTaken) {
  const ConfigDir config(ptxtest::config_with());
  for (const pxchem::Command& command : pxchem::commands()) {
    const std::vector<std::string> options = pxchem::command_options(command);
    EXPECT_FALSE(options.empty());
    for (const std::string& option : options) {
      if (option == "--help") continue;
      SCOPED_TRACE(std::string(command.name) + " " + option);
      // A value for options that take one; for a flag it is an operand, which is all right.
      const ToolRun r =
          run_pxchem({"--params", config.path(), command.name, option, "x"});
      EXPECT_EQ(r.err.find("unknown option"), std::string::npos) << r.err;
    }
  }
}

}  // namespace
}  // namespace ptxtest
