// pxchem refuses what the peptide module refuses as weighing wrongly, alike in peptide,
// fragments and isotopes --peptide: exit status 1, the words that say why, nothing on standard
// output. A variable form with a negative count is a warning, and what it makes is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_tool.h"
#include "support/config_fixture.h"
#include "tool_fixture.h"

namespace ptxtest {
namespace {

std::string joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += a + " ";
  return text;
}

// One row per case, run in each of the three commands with the selection given.
struct Row {
  std::vector<std::string> selection;
  std::string sequence;
  std::string words;  // on standard error, after "pxchem: sequence '...': position N: "
};

void expect_refused_alike(const std::string& params, const Row& row) {
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"peptide"}, std::vector<std::string>{"fragments"},
        std::vector<std::string>{"isotopes", "--peptide"}}) {
    std::vector<std::string> args = {"--params", params};
    args.insert(args.end(), command.begin(), command.end());
    args.insert(args.end(), row.selection.begin(), row.selection.end());
    args.push_back(row.sequence);
    SCOPED_TRACE(joined(args));
    const ToolRun r = run_pxchem(args);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("pxchem: sequence '" + row.sequence + "': position "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(row.words), std::string::npos) << r.err;
  }
}

// Over the shipped configuration: Met-loss twice, a SILAC label bracketed on a lysine that a
// fixed SILAC modification labelled, terminal-only definitions off their terminus, deltas and
// terminal groups.
TEST(PxchemPeptideRefusals, ShippedDefinitions) {
  const Row rows[] = {
      {{}, "M[Met-loss][Met-loss]",
       "position 12: modification 'Met-loss' leaves residue 'M' with a negative count of 'H'"},
      {{"--fixed", "SILAC K+8 R+10"}, "PEPK[Label:13C(6)15N(2) (K)]",
       "position 5: modification 'Label:13C(6)15N(2) (K)' leaves residue 'K' with a negative "
       "count of 'C' (-6)"},
      {{}, "PEPM[Met-loss]K", "position 5: modification 'Met-loss' applies to 'M' only as the "
                              "first residue (the N-terminus), and residue 4 is not"},
      {{}, "PEQ[Gln->pyro-Glu]K", "position 4: modification 'Gln->pyro-Glu' applies to 'Q' only"},
      {{}, "M[Met-loss]PEPK", "position 1: fragment a1 would have a negative count of 'C'"},
      {{}, "A[+1e308][+1e308]", "position 10: the mass up to here is past a double's range"},
      {{}, "A[+1e400]", "position 2: the mass delta '+1e400' is out of range"},
      {{}, "[+1]-[+2]-A", "position 6: a second N-terminal group"},
  };
  for (const Row& row : rows) expect_refused_alike(PTX_SHIPPED_PARAMS, row);
}

// Definitions written for the case: counts past 32 bits, a variable form made negative.
TEST(PxchemPeptideRefusals, BuiltDefinitions) {
  ConfigDir config(config_with(
      R"(<mod id="Huge" formula="C2147483000" type="standard"><site aa="K"/></mod>
         <mod id="Desulfur" formula="S-2" type="standard"><site aa="M"/></mod>)"));
  expect_refused_alike(config.path(),
                       {{}, "K[Huge][Huge]",
                        "position 8: modification 'Huge' gives residue 'K' a count of 'C' "
                        "outside the 32-bit range"});
  expect_refused_alike(config.path(), {{"--mode", "variable", "--variable", "Desulfur"}, "GmK",
                                       "position 2: residue 'm' has a negative count of 'S'"});
  // The form itself is the setup's: a warning, and a sequence without it weighs.
  const ToolRun r = run_pxchem({"--params", config.path(), "peptide", "--mode", "variable",
                                "--variable", "Desulfur", "GMK"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.err,
            "pxchem: warning: variable modification 'Desulfur' makes 'm' from M with a negative "
            "count of 'S' (-1) (formula 'C5 H9 N1 O1 S-1'): a sequence that uses it is refused\n");
  EXPECT_NE(r.out, "");
}

// What the same rules let through: a terminal definition at its terminus, cancelling deltas.
TEST(PxchemPeptideRefusals, AtItsTerminusItWeighs) {
  const ToolRun r = run_pxchem({"--params", PTX_SHIPPED_PARAMS, "peptide", "Q[Gln->pyro-Glu]K",
                                "M[Met-loss]", "A[+0.1][-0.1]", "A"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const size_t third = r.out.find('\n', r.out.find('\n') + 1) + 1;
  const std::string rest = r.out.substr(third);
  const size_t mid = rest.find('\n') + 1;
  EXPECT_EQ(rest.substr(0, mid), rest.substr(mid));  // A[+0.1][-0.1] weighs exactly A
}

}  // namespace
}  // namespace ptxtest
