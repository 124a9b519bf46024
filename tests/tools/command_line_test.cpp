// pxchem's command line and input as users write them: the global options before or after the
// command, a command's own usage, the configuration found or not, what --file takes, write
// errors, and the hints a refused formula or sequence carries.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "run_tool.h"
#include "support/config_fixture.h"
#include "tool_fixture.h"

namespace ptxtest {
namespace {

using ptxtest::run_pxchem;
using ptxtest::ToolRun;
using ptxtest::ToolSetting;

std::string absolute(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? resolved : path;
}

std::string joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += "'" + a + "' ";
  return text;
}

// An empty directory below the working directory, removed with what it holds when the object
// ends.
class TempDir {
 public:
  TempDir() {
    char name[] = "pxchem_dir.XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = absolute(name);
  }
  ~TempDir() {
    const std::string command = "rm -rf '" + path_ + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "cannot remove %s\n", path_.c_str());
  }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name, const std::string& content) const {
    const std::string path = path_ + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

 private:
  std::string path_;
};

class CommandLineTest : public ::testing::Test {
 protected:
  CommandLineTest() : config_(ptxtest::config_with()), params_(absolute(config_.path())) {}
  ConfigDir config_;
  std::string params_;
};

// ---- --params before or after the command ----------------------------------------------------

// Every command gives the same answer with --params before its name, after it, in either
// written form, and among its operands.
TEST_F(CommandLineTest, ParamsBeforeOrAfterTheCommand) {
  const std::vector<std::vector<std::string>> commands = {
      {"check"},
      {"mass", "C2 H4", "H2 O"},
      {"residues", "--json"},
      {"peptide", "--average", "PEPTIDE"},
      {"mods"},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(joined(command));
    std::vector<std::string> before = {"--params", params_};
    before.insert(before.end(), command.begin(), command.end());
    const ToolRun expected = run_pxchem(before);
    ASSERT_EQ(expected.exit_status, 0) << expected.err;
    ASSERT_NE(expected.out, "");

    std::vector<std::string> after_name = {command[0], "--params", params_};
    after_name.insert(after_name.end(), command.begin() + 1, command.end());
    std::vector<std::string> at_end = command;
    at_end.push_back("--params=" + params_);
    std::vector<std::string> before_equals = {"--params=" + params_};
    before_equals.insert(before_equals.end(), command.begin(), command.end());
    for (const auto& args : {after_name, at_end, before_equals}) {
      SCOPED_TRACE(joined(args));
      const ToolRun r = run_pxchem(args);
      EXPECT_EQ(r.exit_status, 0) << r.err;
      EXPECT_EQ(r.out, expected.out);
      EXPECT_EQ(r.err, "");
    }
  }
}

// --params "" is the working directory, as the library takes an empty directory; --params
// after "--" is an operand; --params twice is a usage error wherever the two stand.
TEST_F(CommandLineTest, ParamsEmptyTwiceOrAfterTheOptionsEnd) {
  const ToolSetting in_config{params_, "", ""};
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--params", "", "mass", "C2 H4"}, {"mass", "C2 H4", "--params="}}) {
    SCOPED_TRACE(joined(args));
    const ToolRun r = run_pxchem(args, "", in_config);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, "28.0313001284\n");
  }
  const ToolRun operand = run_pxchem({"--params", params_, "mass", "--", "--params"});
  EXPECT_EQ(operand.exit_status, 1);
  EXPECT_NE(operand.err.find("formula 1: '--params'"), std::string::npos) << operand.err;

  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--params", params_, "mass", "--params", params_, "C2"},
           {"mass", "--params", params_, "C2", "--params=x"},
           {"--params", params_, "--params", params_, "mass", "C2"}}) {
    SCOPED_TRACE(joined(args));
    const ToolRun r = run_pxchem(args);
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("pxchem: --params is given more than once\n", 0), 0u) << r.err;
  }
}

// ---- Usage, help and version -------------------------------------------------------------------

// COMMAND --help prints that command's usage alone, wherever --help stands among its options,
// even beside a fault; nothing is loaded (no configuration needed).
TEST_F(CommandLineTest, CommandHelpPrintsItsUsage) {
  const std::vector<std::string> commands = {"check", "mass", "residues", "peptide", "mods"};
  TempDir empty;
  for (const std::string& command : commands) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {command, "--help"}, {command, "-h"}, {command, "--bogus", "--help"}}) {
      SCOPED_TRACE(joined(args));
      const ToolRun r = run_pxchem(args, "", ToolSetting{empty.path(), "", ""});
      EXPECT_EQ(r.exit_status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.out.rfind("Usage:\n  pxchem [--params DIR] " + command, 0), 0u) << r.out;
      EXPECT_NE(r.out.find("\n  --params DIR  "), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("\n  " + command + " "), std::string::npos) << r.out;
      for (const std::string& other : commands) {
        if (other == command) continue;
        EXPECT_EQ(r.out.find("pxchem [--params DIR] " + other), std::string::npos) << r.out;
      }
      const bool selection = command == "check" || command == "residues" || command == "peptide";
      EXPECT_EQ(r.out.find("\n  SELECTION: [--fixed NAME]") != std::string::npos, selection);
      EXPECT_NE(r.out.find("\nExit status: "), std::string::npos);
    }
  }
  const ToolRun version = run_pxchem({"--version"});
  EXPECT_EQ(version.exit_status, 0);
  // "pxchem 1.0\n": the name, a version of digits and points.
  ASSERT_GT(version.out.size(), 10u);
  EXPECT_EQ(version.out.rfind("pxchem ", 0), 0u) << version.out;
  EXPECT_EQ(version.out.find_first_not_of("0123456789.", 7), version.out.size() - 1)
      << version.out;
  EXPECT_EQ(version.out.back(), '\n');
}

// A usage error without a known command lists the commands; an unknown option before the
// command is one.
TEST_F(CommandLineTest, UsageErrorsWithoutACommand) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, "pxchem: no command given\n"},
      {{"frobnicate"}, "pxchem: unknown command 'frobnicate'\n"},
      {{"--bogus", "mass", "C2"}, "pxchem: unknown option '--bogus'\n"},
      {{"--params"}, "pxchem: --params needs a directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const ToolRun r = run_pxchem(c.args);
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.out, "");
    // The commands as the usage lists them, then where the usage is.
    ASSERT_EQ(r.err.rfind(c.message + "Commands: check mass ", 0), 0u) << r.err;
    for (const char* command : {" residues", " peptide", " fragments", " mods", " isotopes"}) {
      EXPECT_NE(r.err.find(command), std::string::npos) << r.err;
    }
    const std::string tail =
        "\n`pxchem --help` prints the usage; `pxchem COMMAND --help` a command's.\n";
    ASSERT_GT(r.err.size(), tail.size());
    EXPECT_EQ(r.err.substr(r.err.size() - tail.size()), tail);
    EXPECT_EQ(r.err.find("Usage:"), std::string::npos) << r.err;
  }
}

// ---- Where the configuration is found ---------------------------------------------------------

// Without --params, in a directory without msparams_ptx (and no installed configuration
// beside the program built here): the message names where pxchem looked and what to do. A
// usage error still comes first.
TEST_F(CommandLineTest, NoConfigurationFound) {
  TempDir empty;
  const ToolSetting there{empty.path(), "", ""};
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"mass", "C2"}, {"check"}, {"peptide", "PEPTIDE"}, {"mods"}}) {
    SCOPED_TRACE(joined(args));
    const ToolRun r = run_pxchem(args, "", there);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("pxchem: no configuration found: no msparams_ptx/pxconfig.xml in the "
                          "working directory (" + empty.path() + ")",
                          0),
              0u)
        << r.err;
    EXPECT_NE(r.err.find("; run pxchem from the suite's directory (the one holding "
                         "msparams_ptx), or give --params DIR\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find('\\'), std::string::npos) << r.err;
  }
  EXPECT_EQ(run_pxchem({"mass"}, "", there).exit_status, 2);
  // msparams_ptx in the working directory is found.
  const std::string own = empty.path() + "/msparams_ptx";
  ASSERT_EQ(mkdir(own.c_str(), 0755), 0);
  std::ofstream(own + "/pxconfig.xml") << ptxtest::config_with();
  const ToolRun found = run_pxchem({"mass", "C2 H4"}, "", there);
  EXPECT_EQ(found.exit_status, 0) << found.err;
  EXPECT_EQ(found.out, "28.0313001284\n");
}

// ---- What --file takes -------------------------------------------------------------------------

// Regular files, pipes and standard input are read; a directory or a device is refused (as is
// a line over 1 MiB, with its number), before anything is printed.
TEST_F(CommandLineTest, FileKinds) {
  TempDir dir;
  const std::string file = dir.file("formulas.txt", "C2 H4\nH2 O\n");
  const std::string fifo = dir.path() + "/formulas.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] { std::ofstream(fifo) << "C2 H4\nH2 O\n"; });
  const ToolRun piped = run_pxchem({"--params", params_, "mass", "--file", fifo});
  writer.join();
  const std::string masses = "28.0313001284\n18.0105646838\n";
  EXPECT_EQ(piped.exit_status, 0) << piped.err;
  EXPECT_EQ(piped.out, masses);
  EXPECT_EQ(run_pxchem({"--params", params_, "mass", "--file", file}).out, masses);
  EXPECT_EQ(run_pxchem({"--params", params_, "mass", "--file", "-"}, "", {"", file, ""}).out,
            masses);

  const struct {
    std::vector<std::string> args;
    std::string stdin_path;
    std::string err;
  } refused[] = {
      {{"mass", "--file", dir.path()}, "",
       "pxchem: cannot read " + dir.path() +
           ": it is a directory; --file takes a file, a pipe or - for standard input\n"},
      {{"peptide", "--file", "/dev/null"}, "",
       "pxchem: cannot read /dev/null: it is a device; --file takes a file, a pipe or - for "
       "standard input\n"},
      {{"mass", "--file", "/dev/zero"}, "",
       "pxchem: cannot read /dev/zero: it is a device; --file takes a file, a pipe or - for "
       "standard input\n"},
      {{"mass", "--file", "-"}, dir.path(),
       "pxchem: cannot read standard input: it is a directory; --file takes a file, a pipe or - "
       "for standard input\n"},
      // Standard input that never ends a line stops at the limit.
      {{"mass", "--file", "-"}, "/dev/zero",
       "pxchem: cannot read standard input: line 1 is longer than 1 MiB (1048576 bytes)\n"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.err);
    std::vector<std::string> args = {"--params", params_};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun r = run_pxchem(args, "", {"", c.stdin_path, ""});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

// A line of 1 MiB is read (spaces weigh 0); one byte more is refused with its line number,
// from a file and from a pipe, also when its line end is "\r\n" or it is the last line.
TEST_F(CommandLineTest, LineLengthLimit) {
  const std::string longest(1 << 20, ' ');
  TempDir dir;
  const struct {
    std::string input;
    int exit_status;
    std::string out_or_err;
  } cases[] = {
      {"C2 H4\n" + longest + "\nH2 O\n", 0, "28.0313001284\n0.0000000000\n18.0105646838\n"},
      {"C2 H4\n" + longest + "\r\n", 0, "28.0313001284\n0.0000000000\n"},
      {"C2 H4\nH2 O\n" + longest + " \nH2 O\n", 1,
       "pxchem: cannot read INPUT: line 3 is longer than 1 MiB (1048576 bytes)\n"},
      {"C2 H4\n" + longest + " ", 1,
       "pxchem: cannot read INPUT: line 2 is longer than 1 MiB (1048576 bytes)\n"},
      {"C2 H4\n" + longest + "  " + longest + "\r\n", 1,
       "pxchem: cannot read INPUT: line 2 is longer than 1 MiB (1048576 bytes)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out_or_err);
    const std::string file = dir.file("lines.txt", c.input);
    for (const bool from_stdin : {false, true}) {
      const ToolRun r = run_pxchem({"--params", params_, "mass", "--file", from_stdin ? "-" : file},
                                   from_stdin ? c.input : "");
      EXPECT_EQ(r.exit_status, c.exit_status) << r.err;
      std::string expected = c.out_or_err;
      const size_t at = expected.find("INPUT");
      if (at != std::string::npos) expected.replace(at, 5, from_stdin ? "standard input" : file);
      EXPECT_EQ(c.exit_status == 0 ? r.out : r.err, expected);
      if (c.exit_status != 0) {
        EXPECT_EQ(r.out, "");
      }
    }
  }
}

// ---- Write errors ------------------------------------------------------------------------------

// A standard output that cannot be written (a full device) is a failure, for the usage and for
// results alike.
TEST_F(CommandLineTest, WriteErrorsExitOne) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"mass", "--help"}, {"--version"}, {"--params", params_, "mass", "C2"},
           {"--params", params_, "check"}, {"--params", params_, "residues"}}) {
    SCOPED_TRACE(joined(args));
    const ToolRun r = run_pxchem(args, "", {"", "", "/dev/full"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err.rfind("pxchem: cannot write the output: ", 0), 0u) << r.err;
  }
}

// ---- Hints in refusals -------------------------------------------------------------------------

// A formula written compactly is weighed when the grammar does not read it whole with every
// symbol defined and it has no space: the longest symbol first (Cx, Cl before C), a symbol
// written twice counted twice; --tsv shows the library's form of each, as read, the symbols in
// the order they first appear.
TEST_F(CommandLineTest, CompactFormulas) {
  std::string elements = ptxtest::kElements;
  elements.replace(elements.find("</elements>"), 11,
                   R"(<element symbol="Cx" valency="4"><isotope mass="13.0033548378" abund="1"/></element>
<element symbol="Cl" valency="1"><isotope mass="34.96885268" abund="0.7576"/><isotope mass="36.96590259" abund="0.2424"/></element>
</elements>)");
  ConfigDir table(std::string("<pxconfig>") + elements + "<aminoAcids>" + ptxtest::kResidues +
                  "</aminoAcids></pxconfig>");
  const std::string params = absolute(table.path());
  const ToolRun compact =
      run_pxchem({"--params", params, "mass", "--tsv", "C6H12O6", "H2O", "CH4", "CH3CH3",
                  "CxH4", "CCl4", "H-2O-1", "C2 H4 C1", "O1"});
  EXPECT_EQ(compact.exit_status, 0) << compact.err;
  EXPECT_EQ(compact.err, "");
  EXPECT_EQ(compact.out,
            "input\tformula\tmass\n"
            "C6H12O6\tC6 H12 O6\t180.0633881028\n"
            "H2O\tH2 O1\t18.0105646838\n"
            "CH4\tC1 H4\t16.0313001284\n"
            "CH3CH3\tC2 H6\t30.0469501926\n"
            "CxH4\tCx1 H4\t17.0346549662\n"
            "CCl4\tC1 Cl4\t151.8754107200\n"
            "H-2O-1\tH-2 O-1\t-18.0105646838\n"
            "C2 H4 C1\tC3 H4\t40.0313001284\n"
            "O1\tO1\t15.9949146196\n");
  // The same masses as the formulas written in the library's form.
  const ToolRun written = run_pxchem({"--params", params, "mass", "C6H12O6", "C2 H6"});
  const ToolRun spaced = run_pxchem({"--params", params, "mass", "C6 H12 O6", "C2 H6"});
  EXPECT_EQ(written.exit_status, 0) << written.err;
  EXPECT_EQ(written.out, spaced.out);
  const ToolRun file = run_pxchem({"--params", params, "mass", "--average", "--file", "-"},
                                  "C2H4\nC2 H4\n");
  ASSERT_EQ(file.exit_status, 0) << file.err;
  const size_t end = file.out.find('\n');
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(file.out.substr(0, end + 1), file.out.substr(end + 1));
}

// A formula written as other tools write it, and a sequence with a lower-case letter, are
// refused with how to write them here.
TEST_F(CommandLineTest, RefusalsSayHowToWriteIt) {
  // C with an isotope symbol of its own, and Cl, which starts with C but is no isotope of it.
  std::string elements = ptxtest::kElements;
  elements.replace(elements.find("</elements>"), 11,
                   R"(<element symbol="Cx" valency="4"><isotope mass="13.0033548378" abund="1"/></element>
<element symbol="Cl" valency="1"><isotope mass="34.96885268" abund="0.7576"/><isotope mass="36.96590259" abund="0.2424"/></element>
</elements>)");
  ConfigDir isotopes(std::string("<pxconfig>") + elements + "<aminoAcids>" + ptxtest::kResidues +
                     "</aminoAcids><modifications>" + ptxtest::kModifications +
                     "</modifications></pxconfig>");
  const std::string with_cx = absolute(isotopes.path());
  const std::string isotope_hint =
      "; a term starts with its element's symbol, and an isotope has its own symbol in the "
      "element table";
  const struct {
    std::string params;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      // With a space, a text is not read compactly: the grammar's refusal with its hint.
      {params_, {"mass", "C6H12 O6"},
       "pxchem: formula 1: 'C6H12 O6': reading stops at position 3, at 'H'; only 'C6' is "
       "weighed; terms are separated by spaces: 'C6 H12 O6'\n"},
      // Letters are read as one symbol as long as they run: CH3 is three of 'CH'.
      {params_, {"mass", "C2 H4", "CH3OH O1"},
       "pxchem: formula 2: 'CH3OH O1': reading stops at position 4, at 'O'; only 'CH3' is "
       "weighed; terms are separated by spaces: 'C H3 O H O1'\n"},
      {params_, {"mass", "CH4 O1"},
       "pxchem: formula 1: 'CH4 O1': names the element 'CH', which the element table lacks; "
       "terms are separated by spaces: 'C H4 O1'\n"},
      // What the compact reading refuses too: parentheses, '+', a leading digit, a letter
      // that starts no symbol.
      {params_, {"mass", "C6(H2O)6"},
       "pxchem: formula 1: 'C6(H2O)6': reading stops at position 3, at '('; only 'C6' is "
       "weighed\n"},
      {params_, {"mass", "C+H"},
       "pxchem: formula 1: 'C+H': reading stops at position 2, at '+'; only 'C' is weighed\n"},
      {with_cx, {"mass", "13C6H12"},
       "pxchem: formula 1: '13C6H12': reading stops at position 1, at '1'; only '' is "
       "weighed" + isotope_hint + " (for C: Cx)\n"},
      {with_cx, {"mass", "Co2"},
       "pxchem: formula 1: 'Co2': names the element 'Co', which the element table lacks\n"},
      {params_, {"mass", "Xx2"},
       "pxchem: formula 1: 'Xx2': names the element 'Xx', which the element table lacks\n"},
      {params_, {"mass", "CXx2"},
       "pxchem: formula 1: 'CXx2': names the element 'CXx', which the element table lacks\n"},
      {with_cx, {"mass", "13C6 H12"},
       "pxchem: formula 1: '13C6 H12': reading stops at position 1, at '1'; only '' is "
       "weighed" + isotope_hint + " (for C: Cx)\n"},
      {with_cx, {"mass", "H2 18O1"},
       "pxchem: formula 1: 'H2 18O1': reading stops at position 4, at '1'; only 'H2 ' is "
       "weighed" + isotope_hint + " (the table has none for O)\n"},
      {params_, {"mass", "13Q"},
       "pxchem: formula 1: '13Q': reading stops at position 1, at '1'; only '' is weighed" +
           isotope_hint + "\n"},
      // A separation that would not read whole gives no separation hint.
      {params_, {"mass", "C2H4,"},
       "pxchem: formula 1: 'C2H4,': reading stops at position 3, at 'H'; only 'C2' is "
       "weighed\n"},
      // A count the library's weighing refuses, refused here before it could end the process.
      {params_, {"mass", "C2 H-2147483649"},
       "pxchem: formula 1: 'C2 H-2147483649': the count of the element 'H' is outside the range "
       "of a 32-bit count\n"},
      {params_, {"mass", "--average", "H4 C2147483647 H1 C1"},
       "pxchem: formula 1: 'H4 C2147483647 H1 C1': the sum of the counts of the element 'C' is "
       "outside the range of a 32-bit count\n"},
      {params_, {"peptide", "--user-aa", "C2 H99999999999", "GAu"},
       "pxchem: --user-aa 'C2 H99999999999': the count of the element 'H' is outside the range "
       "of a 32-bit count\n"},
      {params_, {"residues", "--user-aa", "C-2147483648 C-1"},
       "pxchem: --user-aa 'C-2147483648 C-1': the sum of the counts of the element 'C' is "
       "outside the range of a 32-bit count\n"},
      {params_, {"residues", "--user-aa", "C2H4"},
       "pxchem: --user-aa 'C2H4': reading stops at position 3, at 'H'; only 'C2' is weighed; "
       "terms are separated by spaces: 'C2 H4'\n"},
      {params_, {"peptide", "PEPmTIDE"},
       "pxchem: sequence 'PEPmTIDE': position 4: 'm' is not a residue symbol (aaSymbols: "
       "ABCDEFGHIKLMNPQRSTVWXYZ); residues are upper case, and lower-case letters name "
       "modified residues under --variable\n"},
      {params_, {"peptide", "PEPJTIDE"},
       "pxchem: sequence 'PEPJTIDE': position 4: 'J' is not a residue symbol (aaSymbols: "
       "ABCDEFGHIKLMNPQRSTVWXYZ)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    std::vector<std::string> args = {"--params", c.params};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun r = run_pxchem(args);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace
}  // namespace ptxtest
