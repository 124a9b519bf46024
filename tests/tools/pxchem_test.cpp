// pxchem as its users run it: each subcommand on small fixture configurations, its output, its
// messages and its exit statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formula/formula.h"
#include "json_value.h"
#include "run_tool.h"
#include "support/child_process.h"
#include "support/config_fixture.h"
#include "tool_fixture.h"

using ptxtest::lines_of;

namespace {

using ptxtest::JsonValue;
using ptxtest::run_pxchem;
using ptxtest::ToolRun;

std::string ten_places(double v) {
  char text[512];
  std::snprintf(text, sizeof text, "%.10f", v);
  return text;
}

JsonValue parsed(const std::string& text) {
  JsonValue value;
  std::string error;
  EXPECT_TRUE(ptxtest::parse_json(text, &value, &error)) << error << "\n" << text;
  return value;
}

// A file below the working directory, removed when the object ends.
class TempFile {
 public:
  explicit TempFile(const std::string& content) {
    char name[] = "pxchem_input.XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    FILE* f = fdopen(fd, "wb");
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
    path_ = name;
  }
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class PxchemTest : public ::testing::Test {
 protected:
  PxchemTest() : config_(ptxtest::config_with()) {}
  std::vector<std::string> with_params(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--params", config_.path()});
    return args;
  }
  ToolRun run(std::vector<std::string> args, const std::string& input = "") const {
    return run_pxchem(with_params(std::move(args)), input);
  }
  ptxtest::ConfigDir config_;
};

// ---- Usage ----------------------------------------------------------------------------------

// Command lines the tool cannot take: the usage on standard error, status 2, nothing on stdout.
TEST_F(PxchemTest, UsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"mass"},
      {"mass", "--bogus", "C2"},
      {"mass", "--file"},
      {"mass", "--file", "x", "C2"},
      {"mass", "--average=yes", "C2"},
      {"peptide"},
      {"peptide", "--charge", "0", "PEPTIDE"},
      {"peptide", "--charge", "two", "PEPTIDE"},
      {"peptide", "--charge", "2x", "PEPTIDE"},
      {"peptide", "--program", "a", "--program", "b", "PEPTIDE"},
      {"residues", "extra"},
      {"residues", "--fixed"},
      {"mods", "--json", "extra"},
      {"check", "extra"},
  };
  for (const auto& args : cases) {
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    SCOPED_TRACE(joined);
    const ToolRun r = run(args);
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.out, "");
    // The command's usage only; the list of commands without one.
    const std::string expected = args.empty() || args[0] == "frobnicate"
                                     ? "\nCommands: check mass "
                                     : "\nUsage:\n  pxchem [--params DIR] " + args[0];
    EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
    if (!args.empty() && args[0] != "check") {
      EXPECT_EQ(r.err.find("pxchem [--params DIR] check"), std::string::npos) << r.err;
    }
    EXPECT_EQ(r.err.rfind("pxchem: ", 0), 0u) << r.err;
  }
  EXPECT_EQ(run_pxchem({"--params"}).exit_status, 2);
}

TEST_F(PxchemTest, HelpPrintsTheUsage) {
  for (const auto& args : std::vector<std::vector<std::string>>{{"--help"}, {"-h"}}) {
    const ToolRun r = run_pxchem(args);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("Usage:\n  pxchem [--params DIR] check [SELECTION]\n", 0), 0u);
    EXPECT_NE(r.out.find("  SELECTION: [--fixed NAME]... [--variable NAME]... [--program ID] "
                         "[--mode MODE]\n             [--enzyme NAME] [--user-aa FORMULA]\n"),
              std::string::npos);
  }
}

// ---- mass -----------------------------------------------------------------------------------

const std::vector<std::string> kFormulas = {
    "C2 H4", "H2 O",  "",        "C0",          "C-2 H3", "C2 H4 C3", "C2 H4 ", "C2  H4",
    " C2",   "H",     "S1 P1",   "C6 H12 N2 O1", "H-1 O-1", "C1000 H2000 N300 O400 S10",
};

// The masses are the library's own, for both mass kinds, from arguments, a file and stdin.
TEST_F(PxchemTest, MassMatchesTheLibrary) {
  std::string file_text;
  for (const auto& f : kFormulas) file_text += f + "\n";
  TempFile file(file_text);
  for (const bool average : {false, true}) {
    SCOPED_TRACE(average ? "average" : "monoisotopic");
    std::vector<std::string> args = {"mass"};
    if (average) args.push_back("--average");
    std::vector<std::string> from_args = args;
    from_args.insert(from_args.end(), kFormulas.begin(), kFormulas.end());
    std::vector<std::string> from_file = args;
    from_file.insert(from_file.end(), {"--file", file.path()});
    std::vector<std::string> from_stdin = args;
    from_stdin.insert(from_stdin.end(), {"--file", "-"});
    const ToolRun runs[] = {run(from_args), run(from_file), run(from_stdin, file_text)};

    EXPECT_TRUE(ptxtest::in_fresh_process([&] {
      config_.use();
      std::string expected;
      for (const auto& f : kFormulas) {
        expected += ten_places(average ? formula_average_mass(f.c_str())
                                       : formula_monoisotopic_mass(f.c_str())) + "\n";
      }
      for (const ToolRun& r : runs) {
        EXPECT_EQ(r.exit_status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, expected);
      }
    }));
  }
  EXPECT_EQ(run({"mass", "C2 H4"}).out, "28.0313001284\n");
}

// Lines end in "\n" or "\r\n"; a last line needs none; an empty line is the empty formula, so
// every input line has its output line; a UTF-8 byte-order mark is not part of line 1.
TEST_F(PxchemTest, MassFileLines) {
  for (const std::string bom : {"", "\xEF\xBB\xBF"}) {
    const ToolRun r = run({"mass", "--file", "-"}, bom + "C2 H4\r\nH2 O\n\nC1");
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, "28.0313001284\n18.0105646838\n0.0000000000\n12.0000000000\n");
  }
}

// A formula the library would read only in part, or that names an element the table lacks, is
// refused with its line (or place among the arguments) and where reading stops; nothing of the
// input is printed then.
TEST_F(PxchemTest, MassRefusesFormulasReadInPart) {
  const struct {
    std::vector<std::string> args;
    std::string input;
    std::string err;
  } cases[] = {
      {{"mass", "C2,H4"}, "",
       "pxchem: formula 1: 'C2,H4': reading stops at position 3, at ','; only 'C2' is weighed\n"},
      {{"mass", "H2 O", "C+2"}, "",
       "pxchem: formula 2: 'C+2': reading stops at position 2, at '+'; only 'C' is weighed\n"},
      {{"mass", "C2\tH4"}, "",
       "pxchem: formula 1: 'C2\\x09H4': reading stops at position 3, at a tab; only 'C2' is "
       "weighed\n"},
      {{"mass", "2C"}, "",
       "pxchem: formula 1: '2C': reading stops at position 1, at '2'; only '' is weighed; a "
       "term starts with its element's symbol, and an isotope has its own symbol in the "
       "element table (the table has none for C)\n"},
      {{"mass", "--file", "-"}, "C2 H4\nH2 O\nC2 H4;O1\nH\n",
       "pxchem: line 3: 'C2 H4;O1': reading stops at position 6, at ';'; only 'C2 H4' is "
       "weighed\n"},
      {{"mass", "--file", "-"}, std::string("H\nC2\0H4\n", 8),
       "pxchem: line 2: 'C2\\x00H4': reading stops at position 3, at a NUL byte; only 'C2' is "
       "weighed\n"},
      {{"mass", "C2 Xx1"}, "",
       "pxchem: formula 1: 'C2 Xx1': names the element 'Xx', which the element table lacks\n"},
      {{"mass", "--file", "-"}, "H\nc2\n",
       "pxchem: line 2: 'c2': names the element 'c', which the element table lacks\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    const ToolRun r = run(c.args, c.input);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(PxchemTest, MassOfAFileThatCannotBeRead) {
  const ToolRun r = run({"mass", "--file", "no-such-file.txt"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "pxchem: cannot read no-such-file.txt: No such file or directory\n");
}

// The tool reads its input in steps of 64 KiB, growing its buffer for a pipe, and writes
// through a 1 MiB buffer: an input and an output just past those, from a file and from a pipe,
// come out whole and in input order.
constexpr size_t kOutputBuffer = size_t{1} << 20;

TEST_F(PxchemTest, MassOfALargeFile) {
  std::string text;
  size_t expected_bytes = 0;
  int n = 0;
  for (; expected_bytes <= kOutputBuffer + 4096; ++n) {
    text += "C" + std::to_string(n % 97) + " H" + std::to_string(n % 13) + "\n";
    expected_bytes += ten_places(n % 97 * 12.0 + n % 13 * 1.0078250321).size() + 1;
  }
  ASSERT_GT(text.size(), size_t{4} << 16);
  TempFile file(text);
  for (const bool from_stdin : {false, true}) {
    SCOPED_TRACE(from_stdin ? "standard input" : "file");
    const ToolRun r = from_stdin ? run({"mass", "--file", "-"}, text)
                                 : run({"mass", "--file", file.path()});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out.size(), expected_bytes);
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), static_cast<size_t>(n));
    EXPECT_EQ(lines[0], "0.0000000000");
    const int last = n - 1;
    EXPECT_EQ(lines[last], ten_places(last % 97 * 12.0 + last % 13 * 1.0078250321));
  }
}

// ---- Library failures -----------------------------------------------------------------------

// Every failure of the library reaches standard error as plain text, with status 1; stdout
// stays empty (the library's own diagnostic line included).
TEST_F(PxchemTest, LibraryFailuresArePlainText) {
  ptxtest::ConfigDir no_residues(std::string("<pxconfig>") + ptxtest::kElements + "</pxconfig>");
  ptxtest::ConfigDir undefined(ptxtest::config_with("", "<aa symbol=\"K\" formula=\"C6 Zz2\"/>"));
  ptxtest::ConfigDir broken("<pxconfig><elements>");
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--params", "missing-dir", "mass", "C2"},
       "pxchem: ERROR: Failed to open missing-dir/pxconfig.xml.\nXML ErrorInfo: line#0 position "
       "0 : File was not found\nSystem error message: No such file or directory.\n"},
      {{"--params", no_residues.path(), "mods"},
       "pxchem: configuration document error 0x80004003: the configuration has no <aminoAcids> "
       "element\n"},
      // An unknown name is pxchem's own refusal, before the library looks it up.
      {{"--params", config_.path(), "residues", "--fixed", "Nope"},
       "pxchem: no modification 'Nope' in " + config_.path() +
           "/pxconfig.xml (pxchem mods lists them)\n"},
      {{"--params", config_.path(), "peptide", "--mode", "variable", "--variable", "Nope", "A"},
       "pxchem: no modification 'Nope' in " + config_.path() +
           "/pxconfig.xml (pxchem mods lists them)\n"},
      {{"--params", undefined.path(), "peptide", "PEPTIDE"},
       "pxchem: The element: Zz is not defined in the file " + undefined.path() +
           "/pxconfig.xml. The element was present in the formula: C6 Zz2.\nPlease notify the "
           "server administrator about this error message.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    const ToolRun r = run_pxchem(c.args);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
  const ToolRun r = run_pxchem({"--params", broken.path(), "check"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err.rfind("pxchem: ERROR: Failed to open " + broken.path() + "/pxconfig.xml.\n", 0),
            0u)
      << r.err;
  EXPECT_EQ(r.err.find('<'), std::string::npos) << r.err;
}

// ---- check ----------------------------------------------------------------------------------

TEST_F(PxchemTest, CheckOfACleanConfiguration) {
  const ToolRun r = run({"check"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // 'o' is not defined by the build without CNBr: twenty residues.
  EXPECT_EQ(r.out,
            config_.path() + "/pxconfig.xml: 6 elements, 20 residues defined, 5 modifications\n");
}

// Every fault, one line each, in document order: formulas read only in part or naming an
// undefined element (of aa, mod and site elements), mods without type, sites without aa.
TEST_F(PxchemTest, CheckListsEveryFault) {
  ptxtest::ConfigDir faulty(ptxtest::config_with(
      R"(<mod id="Untyped" formula="O1"><site aa="M"/></mod>
<mod id="Comma" formula="C2,H4" type="fixed"><site aa="K" formula="Se1"/><site formula="H1"/></mod>
<mod id="Sited" type="fixed"><site aa="S" formula="H1 O3 P1"/><site aa="T" formula="H O3 Q2"/></mod>
<mod formula="C2 H4 " type="fixed"/>)",
      R"(<aa symbol="U" formula="C3 H5 N1 O1 Se1"/><aa symbol="J" id="x" formula="C6 H11 N1 O1 +"/>)"));
  const ToolRun r = run_pxchem({"--params", faulty.path(), "check"});
  EXPECT_EQ(r.exit_status, 1) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "aa 'U': formula 'C3 H5 N1 O1 Se1': names the element 'Se', which the element table "
            "lacks\n"
            "aa 'J': formula 'C6 H11 N1 O1 +': reading stops at position 14, at '+'; only "
            "'C6 H11 N1 O1 ' is weighed\n"
            "mod 'Untyped': no type\n"
            "mod 'Comma': formula 'C2,H4': reading stops at position 3, at ','; only 'C2' is "
            "weighed\n"
            "site 1 'K' of mod 'Comma': formula 'Se1': names the element 'Se', which the element "
            "table lacks\n"
            "site 2 of mod 'Comma': no aa\n"
            "site 2 'T' of mod 'Sited': formula 'H O3 Q2': names the element 'Q', which the "
            "element table lacks\n"
            "mod 9: no id, so no selection can name it\n"
            "mod 9: no site, so selecting it changes nothing\n"
            "aa 'J': defined, but no residue list holds 'J', so no peptide can use it\n"
            "aa 'U': defined, but no residue list holds 'U', so no peptide can use it\n");
}

// ---- mods -----------------------------------------------------------------------------------

TEST_F(PxchemTest, ModsInDocumentOrder) {
  const ToolRun text = run({"mods"});
  EXPECT_EQ(text.exit_status, 0) << text.err;
  EXPECT_EQ(text.out, "Carbamidomethyl\nOxidation\nAcetyl\nAmidated\nPhospho\n");

  ptxtest::ConfigDir odd(ptxtest::config_with(R"(<mod formula="O1"/><mod id="Q&quot;\x"/>)"));
  const ToolRun json = run_pxchem({"--params", odd.path(), "mods", "--json"});
  EXPECT_EQ(json.exit_status, 0) << json.err;
  const JsonValue ids = parsed(json.out);
  ASSERT_EQ(ids.kind, JsonValue::kArray);
  ASSERT_EQ(ids.items.size(), 7u);
  EXPECT_EQ(ids[0].text, "Carbamidomethyl");
  EXPECT_EQ(ids[4].text, "Phospho");
  EXPECT_EQ(ids[5].kind, JsonValue::kNull);
  EXPECT_EQ(ids[6].text, "Q\"\\x");

  ptxtest::ConfigDir none(std::string("<pxconfig>") + ptxtest::kElements + "<aminoAcids>" +
                          ptxtest::kResidues + "</aminoAcids></pxconfig>");
  EXPECT_EQ(run_pxchem({"--params", none.path(), "mods", "--json"}).out, "[]\n");
  EXPECT_EQ(run_pxchem({"--params", none.path(), "mods"}).out, "");
}

// ---- residues -------------------------------------------------------------------------------

// The JSON form holds what the text form shows, as JSON values: the residues of aaSymbols in
// order with their source letters, the records' fields, the terminal groups, the cysteine name,
// the variable terminal masses and the five lists.
TEST_F(PxchemTest, ResiduesAsJson) {
  const ToolRun r = run({"residues", "--json"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const JsonValue v = parsed(r.out);
  ASSERT_EQ(v.kind, JsonValue::kObject);
  EXPECT_EQ(v.member_order, (std::vector<std::string>{"residues", "nterm", "cterm", "cysMod",
                                                      "variableNTermMass", "variableCTermMass",
                                                      "lists"}));
  const JsonValue& residues = v["residues"];
  ASSERT_EQ(residues.items.size(), 23u);
  std::string symbols, sources;
  for (const JsonValue& aa : residues.items) {
    symbols += aa["symbol"].text;
    sources += aa["source"].text;
    EXPECT_EQ(aa["pk"].items.size(), 4u);
    EXPECT_EQ(aa["mono"].kind, JsonValue::kNumber);
    EXPECT_EQ(aa["average"].kind, JsonValue::kNumber);
  }
  EXPECT_EQ(symbols, "ABCDEFGHIKLMNPQRSTVWXYZ");
  EXPECT_EQ(sources, "ADCDEFGHIKLMNPQRSTVWLYE");
  const JsonValue& a = residues[0];
  EXPECT_EQ(a["id"].text, "Alanine");
  EXPECT_EQ(a["formula"].text, "C3 H5 N1 O1");
  EXPECT_EQ(a["pk"][0].number, 2.35);
  EXPECT_EQ(a["pk"][1].number, 9.87);
  EXPECT_EQ(a["pk"][2].number, -98);
  const JsonValue& b = residues[1];  // B weighs as D
  EXPECT_EQ(b["id"].text, "Aspartic acid");
  EXPECT_EQ(b["average"].number, residues[3]["average"].number);
  EXPECT_EQ(b["mono"].number, residues[3]["mono"].number);
  EXPECT_EQ(b["pk"][2].number, 3.9);
  EXPECT_EQ(residues[4]["id"].kind, JsonValue::kNull);  // E has no id

  EXPECT_EQ(v["nterm"]["name"].text, "Hydrogen");
  EXPECT_EQ(v["nterm"]["formula"].text, "H");
  EXPECT_EQ(v["cterm"]["name"].text, "Free Acid");
  EXPECT_EQ(v["cterm"]["formula"].text, "O H");
  EXPECT_EQ(v["cysMod"].text, "unmodified");
  EXPECT_EQ(v["variableNTermMass"].number, 0.0);
  const JsonValue& lists = v["lists"];
  EXPECT_EQ(lists["aaSymbols"].text, "ABCDEFGHIKLMNPQRSTVWXYZ");
  EXPECT_EQ(lists["aaSymbolSources"].text, "ADCDEFGHIKLMNPQRSTVWLYE");
  EXPECT_EQ(lists["aaSymbolsNoBZ"].text, "ACDEFGHIKLMNPQRSTVWXY");
  EXPECT_EQ(lists["aaSymbolSourcesNoBZ"].text, "ACDEFGHIKLMNPQRSTVWLY");
  EXPECT_EQ(lists["aaSymbolsNoIKX"].text, "ACDEFGHLMNPQRSTVWY");

  // The masses are the library's masses of the records' formulas.
  EXPECT_TRUE(ptxtest::in_fresh_process([&] {
    config_.use();
    EXPECT_EQ(a["average"].number, formula_average_mass("C3 H5 N1 O1"));
    EXPECT_EQ(a["mono"].number, formula_monoisotopic_mass("C3 H5 N1 O1"));
  }));
}

// The selection reaches the library: fixed and variable modifications, the mode that lets
// variable ones take part, the enzyme (CNBr adds 'o') and the user residue.
TEST_F(PxchemTest, ResiduesAfterASelection) {
  const ToolRun r = run({"residues", "--json", "--fixed", "Carbamidomethyl", "--fixed", "Acetyl",
                         "--variable", "Oxidation", "--variable", "Amidated", "--mode", "variable",
                         "--enzyme", "CNBr", "--user-aa", "C2 H2"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const JsonValue v = parsed(r.out);
  const JsonValue& lists = v["lists"];
  EXPECT_EQ(lists["aaSymbols"].text, "ABCDEFGHIKLMNPQRSTVWXYZum");
  EXPECT_EQ(lists["aaSymbolSources"].text, "ADCDEFGHIKLMNPQRSTVWLYEum");
  EXPECT_EQ(lists["aaSymbolsNoBZ"].text, "ACDEFGHIKLMNPQRSTVWXYoum");
  EXPECT_EQ(lists["aaSymbolsNoIKX"].text, "ACDEFGHLMNPQRSTVWYu");
  const JsonValue& residues = v["residues"];
  // The residues of aaSymbols, then 'o', which CNBr adds to the NoBZ lists only.
  ASSERT_EQ(residues.items.size(), 26u);
  EXPECT_EQ(residues[25]["symbol"].text, "o");
  EXPECT_EQ(residues[25]["id"].text, "Homoserine lactone");
  EXPECT_EQ(residues[2]["formula"].text, "C5 H8 N2 O2 S1");  // C with carbamidomethyl
  EXPECT_EQ(residues[23]["id"].text, "UserAA");
  EXPECT_EQ(residues[23]["pk"][0].number, -98);
  EXPECT_EQ(residues[24]["id"].text, "Oxidation");
  EXPECT_EQ(residues[24]["formula"].text, "C5 H9 N1 O2 S1");
  EXPECT_EQ(v["nterm"]["name"].text, "Acetyl");
  EXPECT_EQ(v["nterm"]["formula"].text, "H3 C2 O1");
  EXPECT_EQ(v["cysMod"].text, "Carbamidomethyl");
  EXPECT_TRUE(ptxtest::in_fresh_process([&] {
    config_.use();
    EXPECT_EQ(v["variableCTermMass"].number, formula_monoisotopic_mass("H2 N1"));
  }));
}

TEST_F(PxchemTest, ResiduesAsText) {
  const ToolRun r = run({"residues"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const std::vector<std::string> lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 1u + 23u + 1u + 10u);
  EXPECT_EQ(lines[0],
            "symbol\tsource\tid\tformula\tmono\taverage\tpkCterm\tpkNterm\tpkAside\tpkBside");
  EXPECT_EQ(lines[1].rfind("A\tA\tAlanine\tC3 H5 N1 O1\t71.03", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find("\t71.07"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("\t2.35\t9.87\t-98\t-98"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[5].rfind("E\tE\t-\tC5 H7 N1 O3\t", 0), 0u) << lines[5];
  EXPECT_EQ(lines[21].rfind("X\tL\t-\tC6 H11 N1 O1\t", 0), 0u) << lines[21];
  EXPECT_EQ(lines[24], "");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 25, lines.end()),
            (std::vector<std::string>{
                "N-term\tHydrogen\tH", "C-term\tFree Acid\tO H", "cysMod\tunmodified",
                "variableNTermMass\t0.0000000000", "variableCTermMass\t0.0000000000",
                "aaSymbols\tABCDEFGHIKLMNPQRSTVWXYZ", "aaSymbolSources\tADCDEFGHIKLMNPQRSTVWLYE",
                "aaSymbolsNoBZ\tACDEFGHIKLMNPQRSTVWXY", "aaSymbolSourcesNoBZ\tACDEFGHIKLMNPQRSTVWLY",
                "aaSymbolsNoIKX\tACDEFGHLMNPQRSTVWY"}));
}

// ---- peptide --------------------------------------------------------------------------------

// A peptide weighs what its composition weighs: the residues' formulas and the terminal groups
// added up as one formula, weighed by the library (equal to 1e-9: the sum is taken in another
// order). --charge gives the m/z of [M+ZH]Z+.
TEST_F(PxchemTest, PeptideMasses) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> compositions;  // the whole peptides' formulas
    int charge;
    std::string err = "";
  } cases[] = {
      // B, X and Z weigh as D, L and E, with a warning each.
      {{"peptide", "GA", "G", "BXZ"},
       {"C5 H10 N2 O3", "C2 H5 N1 O2", "C15 H25 N3 O8"}, 0,
       "pxchem: warning: sequence 'BXZ': B at residue 1 is an ambiguous letter, weighed as D\n"
       "pxchem: warning: sequence 'BXZ': X at residue 2 is an ambiguous letter, weighed as L\n"
       "pxchem: warning: sequence 'BXZ': Z at residue 3 is an ambiguous letter, weighed as E\n"},
      {{"peptide", "--charge", "2", "GA", "MK"}, {"C5 H10 N2 O3", "C11 H23 N3 O3 S1"}, 2},
      {{"peptide", "--charge", "3", "--average", "GA"}, {"C5 H10 N2 O3"}, 3},
      // Fixed modifications in the residues and the terminal group; a variable one's symbol.
      {{"peptide", "--fixed", "Carbamidomethyl", "--fixed", "Acetyl", "--mode", "variable",
        "--variable", "Oxidation", "CmG"},
       {"C14 H24 N4 O7 S2"}, 0},
      {{"peptide", "--user-aa", "C2 H2", "GuG"}, {"C6 H10 N2 O3"}, 0},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    const ToolRun r = run(c.args);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, c.err);
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), c.compositions.size());
    const bool average = std::find(c.args.begin(), c.args.end(), "--average") != c.args.end();
    EXPECT_TRUE(ptxtest::in_fresh_process([&] {
      config_.use();
      for (size_t i = 0; i < lines.size(); ++i) {
        const char* f = c.compositions[i].c_str();
        double m = average ? formula_average_mass(f) : formula_monoisotopic_mass(f);
        if (c.charge > 0) m = (m + c.charge * 1.007276466621) / c.charge;
        EXPECT_NEAR(std::strtod(lines[i].c_str(), nullptr), m, 1e-9) << lines[i];
        EXPECT_EQ(lines[i].size() - lines[i].find('.'), 11u) << lines[i];
      }
    }));
  }
}

TEST_F(PxchemTest, PeptideFileInInputOrder) {
  const ToolRun seqs = run({"peptide", "GA", "MK", "W"});
  for (const std::string bom : {"", "\xEF\xBB\xBF"}) {
    const ToolRun file = run({"peptide", "--file", "-"}, bom + "GA\r\nMK\nW");
    EXPECT_EQ(file.exit_status, 0) << file.err;
    EXPECT_EQ(file.out, seqs.out);
    EXPECT_EQ(lines_of(file.out).size(), 3u);
  }
}

// A user residue formula the library would read only in part is refused as mass refuses a
// formula, before anything is printed; one read whole weighs as the library weighs it.
TEST_F(PxchemTest, UserResidueFormulaIsReadWhole) {
  const ToolRun partial = run({"peptide", "--user-aa", "C2H3", "GAu"});
  EXPECT_EQ(partial.exit_status, 1);
  EXPECT_EQ(partial.out, "");
  EXPECT_EQ(partial.err,
            "pxchem: --user-aa 'C2H3': reading stops at position 3, at 'H'; only 'C2' is "
            "weighed; terms are separated by spaces: 'C2 H3'\n");
  const ToolRun residues = run({"residues", "--user-aa", "C2,N1"});
  EXPECT_EQ(residues.exit_status, 1);
  EXPECT_EQ(residues.out, "");
  const ToolRun whole = run({"peptide", "--user-aa", "C2 H3", "GAu", "GA"});
  ASSERT_EQ(whole.exit_status, 0) << whole.err;
  const std::vector<std::string> lines = lines_of(whole.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(ptxtest::in_fresh_process([&] {
    config_.use();
    EXPECT_NEAR(std::stod(lines[0]) - std::stod(lines[1]), formula_monoisotopic_mass("C2 H3"),
                1e-9);
  }));
}

// A letter that is not in aaSymbols (or an empty sequence) is refused, naming the sequence or
// line, the position and the letter; nothing is printed.
TEST_F(PxchemTest, PeptideRefusesUnknownLetters) {
  const std::string symbols = " is not a residue symbol (aaSymbols: ABCDEFGHIKLMNPQRSTVWXYZ)\n";
  const struct {
    std::vector<std::string> args;
    std::string input;
    std::string err;
  } cases[] = {
      {{"peptide", "PEPTIDE", "PEPmTIDE"}, "",
       "pxchem: sequence 'PEPmTIDE': position 4: 'm'" + symbols.substr(0, symbols.size() - 1) +
           "; residues are upper case, and lower-case letters name modified residues under "
           "--variable\n"},
      {{"peptide", "--file", "-"}, "GA\nGAJ\n", "pxchem: line 2: position 3: 'J'" + symbols},
      {{"peptide", "--file", "-"}, "GA \n", "pxchem: line 1: position 3: a space" + symbols},
      {{"peptide", "--file", "-"}, "GA\n\nG\n", "pxchem: line 2: empty sequence\n"},
      {{"peptide", "G\xc3\xa9"}, "",
       "pxchem: sequence 'G\\xC3\\xA9': position 2: byte 0xC3" + symbols},
      {{"peptide", "--file", "no-such-file.txt"}, "",
       "pxchem: cannot read no-such-file.txt: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    const ToolRun r = run(c.args, c.input);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

// Peptides past the input step and the output buffer (every mass line has at least 15
// bytes: six residues and more weigh over 100), from a file and from a pipe.
TEST_F(PxchemTest, PeptideOfALargeFile) {
  std::string text;
  const char residues[] = "ACDEFGHIKLMNPQRSTVWY";
  const int n = static_cast<int>(kOutputBuffer / 15) + 2000;
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < 6 + i % 25; ++k) text += residues[(i * 7 + k * 13) % 20];
    text += (i % 2) != 0 ? "K\n" : "R\n";
  }
  TempFile file(text);
  const ToolRun from_file = run({"peptide", "--file", file.path()});
  ASSERT_EQ(from_file.exit_status, 0) << from_file.err;
  EXPECT_GT(from_file.out.size(), kOutputBuffer);
  EXPECT_EQ(lines_of(from_file.out).size(), static_cast<size_t>(n));
  const ToolRun from_stdin = run({"peptide", "--file", "-"}, text);
  ASSERT_EQ(from_stdin.exit_status, 0) << from_stdin.err;
  EXPECT_EQ(from_stdin.out, from_file.out);
}

}  // namespace
