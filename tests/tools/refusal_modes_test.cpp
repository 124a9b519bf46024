// How a command's refusals may be taken: --keep-going reports each refused line of --file and
// prints the others' rows; --strict makes every warning a refusal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_tool.h"
#include "support/config_fixture.h"
#include "tool_fixture.h"

namespace ptxtest {
namespace {

using ptxtest::ToolRun;

std::string joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += a + " ";
  return text;
}

class RefusalModesTest : public ::testing::Test {
 protected:
  RefusalModesTest() : config_(ptxtest::config_with()) {}
  ToolRun run(std::vector<std::string> args, const std::string& input = "") const {
    args.insert(args.begin(), {"--params", config_.path()});
    return ptxtest::run_pxchem(args, input);
  }
  ConfigDir config_;
};

// Each --file command under --keep-going: the refused lines are reported in input order with
// their numbers, and standard output is byte for byte what the good lines alone give (header
// included), exit 1; a file without a refused line is exactly the plain run, exit 0.
TEST_F(RefusalModesTest, KeepGoingPrintsTheGoodLinesAndReportsTheOthers) {
  const struct {
    std::vector<std::string> command;
    std::string good;                // the good lines, in order
    std::string mixed;               // the good lines with refused ones among them
    std::vector<std::string> refused;  // the start of each refusal on standard error
  } cases[] = {
      {{"mass"}, "C2 H4\nH2 O\nCH4\n", "C2,H4\nC2 H4\nXx3\nH2 O\nCH4\n",
       {"pxchem: line 1: 'C2,H4': reading stops", "pxchem: line 3: 'Xx3': names the element"}},
      {{"mass", "--tsv", "--average"}, "C2 H4\nCH4\n", "C2 H4\nC99999999999\nCH4\n",
       {"pxchem: line 2: 'C99999999999'"}},
      {{"peptide"}, "PEPTIDE\nGAK\n", "PEPTIDE\nPEPJK\n\nGAK\nG[Nothing]K\n",
       {"pxchem: line 2: position 4: 'J' is not a residue", "pxchem: line 3: empty sequence",
        "pxchem: line 5: position 2:"}},
      {{"peptide", "--tsv", "--charge", "1-3"}, "GAK\n", "GAk\nGAK\n",
       {"pxchem: line 1: position 3:"}},
      {{"fragments", "--ions", "a,y"}, "PEPTIDE\nGAK\n", "PEPTIDE\nPEP-K\nGAK\n",
       {"pxchem: line 2: position 4:"}},
      {{"fragments", "--json"}, "GAK\n", "GAJ\nGAK\nJ\n",
       {"pxchem: line 1: position 3:", "pxchem: line 3: position 1:"}},
      {{"isotopes"}, "C6 H12 O6\nH2 O\n", "C6 H12 O6\nC2,H4\nH2 O\nXx\n",
       {"pxchem: line 2: 'C2,H4': reading stops", "pxchem: line 4: 'Xx':"}},
      {{"isotopes", "--json", "--peptide"}, "PEPTIDE\n", "PEPJ\nPEPTIDE\n",
       {"pxchem: line 1: position 4:"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.command;
    args.insert(args.end(), {"--keep-going", "--file", "-"});
    SCOPED_TRACE(joined(args));
    std::vector<std::string> plain = c.command;
    plain.insert(plain.end(), {"--file", "-"});
    const ToolRun expected = run(plain, c.good);
    ASSERT_EQ(expected.exit_status, 0) << expected.err;

    const ToolRun r = run(args, c.mixed);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, expected.out);
    const std::vector<std::string> err = lines_of(r.err);
    ASSERT_EQ(err.size(), c.refused.size()) << r.err;
    for (size_t i = 0; i < err.size(); ++i) EXPECT_EQ(err[i].rfind(c.refused[i], 0), 0u) << err[i];

    const ToolRun clean = run(args, c.good);
    EXPECT_EQ(clean.exit_status, 0) << clean.err;
    EXPECT_EQ(clean.out, expected.out);
    EXPECT_EQ(clean.err, "");
  }
}

// Under --keep-going a refused line says nothing else: a warning is about a good line only.
TEST_F(RefusalModesTest, KeepGoingWarnsAboutGoodLinesOnly) {
  const ToolRun r = run({"peptide", "--keep-going", "--file", "-"}, "PEPBJ\nGAK\nPEPZK\n");
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out, run({"peptide", "GAK", "PEPZK"}).out);
  EXPECT_EQ(r.err,
            "pxchem: line 1: position 5: 'J' is not a residue symbol (aaSymbols: "
            "ABCDEFGHIKLMNPQRSTVWXYZ)\n"
            "pxchem: warning: line 3: Z at residue 4 is an ambiguous letter, weighed as E\n");
}

// --keep-going is about the lines of a file: with operands it is a usage error, and a file
// that cannot be read at all is refused as a whole.
TEST_F(RefusalModesTest, KeepGoingNeedsAFile) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"mass", "--keep-going", "C2"},
           {"peptide", "--keep-going", "GAK"},
           {"fragments", "--keep-going", "GAK"},
           {"isotopes", "--keep-going", "C2"},
           {"isotopes", "--peptide", "--keep-going", "GAK"}}) {
    SCOPED_TRACE(joined(args));
    const ToolRun r = run(args);
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("pxchem: " + args[0] + " takes --keep-going only with --file\nUsage:\n",
                          0),
              0u)
        << r.err;
  }
  const ToolRun missing = run({"mass", "--keep-going", "--file", "no-such-file"});
  EXPECT_EQ(missing.exit_status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "pxchem: cannot read no-such-file: No such file or directory\n");
}

// --strict on each command that prints warnings: the warnings become refusals (exit 1, nothing
// on standard output, each named, then why nothing is printed); without a warning it changes
// nothing.
TEST_F(RefusalModesTest, StrictRefusesWarnings) {
  const std::string passed_on =
      "--mode 'fast' is none of the modes the library knows (identity, variable and homology): "
      "it is passed on, and the gate takes it as any other mode (variable modifications take "
      "part)\n";
  const std::string ambiguous = "B at residue 4 is an ambiguous letter, weighed as D\n";
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"residues", "--program", "qxmatch", "--mode", "fast"},
       "pxchem: --strict: " + passed_on},
      {{"peptide", "--program", "qxmatch", "--mode", "fast", "GAK"},
       "pxchem: --strict: " + passed_on},
      {{"peptide", "PEPBK", "PEPBK", "PZK"},
       "pxchem: --strict: sequence 'PEPBK': " + ambiguous +
           "pxchem: --strict: sequence 'PZK': Z at residue 2 is an ambiguous letter, weighed as "
           "E\n"},
      {{"fragments", "--json", "PEPBK"}, "pxchem: --strict: sequence 'PEPBK': " + ambiguous},
      {{"isotopes", "--peptide", "--program", "qxmatch", "--mode", "fast", "GAK"},
       "pxchem: --strict: " + passed_on},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(joined(c.args));
    const ToolRun warned = run(c.args);
    EXPECT_EQ(warned.exit_status, 0) << warned.err;
    EXPECT_FALSE(warned.out.empty());

    std::vector<std::string> strict = c.args;
    strict.insert(strict.begin() + 1, "--strict");
    const ToolRun r = run(strict);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "");
    const size_t count = lines_of(c.err).size();
    EXPECT_EQ(r.err, c.err + "pxchem: --strict: " + std::to_string(count) +
                         (count == 1 ? " warning is a refusal" : " warnings are refusals") +
                         "; nothing is printed\n");
  }
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"residues", "--json"}, {"peptide", "GAK"}, {"fragments", "GAK"},
           {"isotopes", "C2 H4"}, {"isotopes", "--peptide", "GAK"}}) {
    SCOPED_TRACE(joined(args));
    std::vector<std::string> strict = args;
    strict.push_back("--strict");
    const ToolRun plain = run(args);
    const ToolRun r = run(strict);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, plain.out);
    EXPECT_EQ(r.err, "");
  }
}

// --strict with --keep-going: the refused lines are reported, and a warning about a good line
// still refuses the whole run.
TEST_F(RefusalModesTest, StrictWithKeepGoing) {
  const ToolRun r =
      run({"peptide", "--strict", "--keep-going", "--file", "-"}, "PEPJ\nPEPBK\n");
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "pxchem: line 1: position 4: 'J' is not a residue symbol (aaSymbols: "
            "ABCDEFGHIKLMNPQRSTVWXYZ)\n"
            "pxchem: --strict: line 2: B at residue 4 is an ambiguous letter, weighed as D\n"
            "pxchem: --strict: 1 warning is a refusal; nothing is printed\n");
}

}  // namespace
}  // namespace ptxtest
