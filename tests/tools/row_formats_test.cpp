// The two forms of every command's rows: --tsv and --json carry the same fields with the same
// values, row for row; residues LETTER... chooses rows; isotopes reads formulas written compactly
// as mass does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "json_value.h"
#include "run_tool.h"
#include "support/config_fixture.h"
#include "tool_fixture.h"

namespace ptxtest {
namespace {

using ptxtest::JsonValue;
using ptxtest::ToolRun;

std::string joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += a + " ";
  return text;
}

// Whether a TSV field shows the JSON value: the same text, the same number to the ten decimals
// the table prints, yes/no for a boolean, "" (or residues' "-") for null.
bool same_value(const std::string& field, const JsonValue& value) {
  switch (value.kind) {
    case JsonValue::kString:
      return field == value.text;
    case JsonValue::kNumber: {
      char* end = nullptr;
      const double read = std::strtod(field.c_str(), &end);
      return !field.empty() && *end == '\0' &&
             std::fabs(read - value.number) <= 1e-9 * std::fmax(1.0, std::fabs(value.number));
    }
    case JsonValue::kBool:
      return field == (value.boolean ? "yes" : "no");
    case JsonValue::kNull:
      return field.empty() || field == "-";
    default:
      return false;
  }
}

class RowFormatsTest : public ::testing::Test {
 protected:
  RowFormatsTest() : config_(ptxtest::config_with()) {}
  ToolRun run(std::vector<std::string> args, const std::string& input = "") const {
    args.insert(args.begin(), {"--params", config_.path()});
    return ptxtest::run_pxchem(args, input);
  }
  ConfigDir config_;
};

// Each command that prints rows: the --tsv header names the JSON objects' fields (residues
// gives its four pK values as the array "pk"), and row i of the table is object i of the array.
TEST_F(RowFormatsTest, TsvAndJsonCarryTheSameFields) {
  const std::vector<std::vector<std::string>> commands = {
      {"mass", "C2 H4", "C6H12O6", "H2 O"},
      {"mass", "--average", "CH4"},
      {"peptide", "PEPTIDE", "GAK"},
      {"peptide", "--charge", "1,3", "PEPM[Oxidation]K"},
      {"fragments", "--ions", "a,y", "--charge", "1-2", "GAKM"},
      {"isotopes", "C6H12O6", "S2"},
      {"isotopes", "--peptide", "GAK"},
      {"residues"},
      {"residues", "M", "A"},
      {"mods"},
      {"mods", "--long"},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(joined(command));
    std::vector<std::string> tsv_args = command, json_args = command;
    tsv_args.push_back("--tsv");
    json_args.push_back("--json");
    const ToolRun tsv = run(tsv_args);
    const ToolRun json = run(json_args);
    ASSERT_EQ(tsv.exit_status, 0) << tsv.err;
    ASSERT_EQ(json.exit_status, 0) << json.err;
    JsonValue parsed;
    std::string error;
    ASSERT_TRUE(ptxtest::parse_json(json.out, &parsed, &error)) << error << "\n" << json.out;
    const bool residues = command[0] == "residues";
    const JsonValue& objects = residues ? parsed["residues"] : parsed;
    ASSERT_EQ(objects.kind, JsonValue::kArray);
    const std::vector<std::string> lines = lines_of(tsv.out);
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.size() - 1, objects.items.size()) << tsv.out;
    const std::vector<std::string> header = split(lines[0], '\t');
    for (size_t row = 0; row < objects.items.size(); ++row) {
      const std::vector<std::string> fields = split(lines[row + 1], '\t');
      ASSERT_EQ(fields.size(), header.size()) << lines[row + 1];
      const JsonValue& object = objects[row];
      if (object.kind == JsonValue::kString) {  // mods: an array of ids, the column "id"
        ASSERT_EQ(header, std::vector<std::string>{"id"});
        EXPECT_EQ(fields[0], object.text);
        continue;
      }
      for (size_t k = 0; k < header.size(); ++k) {
        const std::string& name = header[k];
        if (residues && name.rfind("pk", 0) == 0 && k >= 6) {
          EXPECT_TRUE(same_value(fields[k], object["pk"][k - 6])) << name << " " << fields[k];
          continue;
        }
        if (name == "sites" || name == "labelling") continue;  // objects in JSON, text here
        ASSERT_TRUE(object.has(name)) << "no field " << name << " in row " << row;
        EXPECT_TRUE(same_value(fields[k], object[name])) << name << ": " << fields[k];
      }
    }
  }
}

// --tsv adds nothing where the text form is already the table; where it is not, the text form
// stays as it was.
TEST_F(RowFormatsTest, TsvOfTheTables) {
  EXPECT_EQ(run({"isotopes", "--tsv", "C2 H4"}).out, run({"isotopes", "C2 H4"}).out);
  EXPECT_EQ(run({"mods", "--long", "--tsv"}).out, run({"mods", "--long"}).out);
  EXPECT_EQ(run({"mods", "--tsv"}).out, "id\n" + run({"mods"}).out);
  const std::string text = run({"residues"}).out;
  EXPECT_EQ(text.rfind(run({"residues", "--tsv"}).out + "\n", 0), 0u);
  // fragments: the text form's rows with the ion's type and number after it.
  std::string fragments = "sequence\tion\ttype\tnumber\tcharge\tmz\tname\n";
  const std::vector<std::string> rows = lines_of(run({"fragments", "GAK"}).out);
  ASSERT_EQ(rows.size(), 5u);
  for (size_t i = 1; i < rows.size(); ++i) {
    const std::vector<std::string> f = split(rows[i], '\t');
    fragments += f[0] + "\t" + f[1] + "\t" + f[1].substr(0, 1) + "\t" + f[1].substr(1) + "\t" +
                 f[2] + "\t" + f[3] + "\t" + f[4] + "\n";
  }
  EXPECT_EQ(run({"fragments", "--tsv", "GAK"}).out, fragments);
}

// Both forms at once is a usage error on every command that prints rows.
TEST_F(RowFormatsTest, TsvAndJsonTogetherIsAUsageError) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"mass", "C2"}, {"peptide", "GAK"}, {"fragments", "GAK"}, {"isotopes", "C2"},
           {"residues"}, {"mods"}}) {
    std::vector<std::string> both = args;
    both.insert(both.end(), {"--json", "--tsv"});
    SCOPED_TRACE(joined(both));
    const ToolRun r = run(both);
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("pxchem: " + args[0] + " takes --tsv or --json, not both\nUsage:\n", 0),
              0u)
        << r.err;
  }
}

// residues LETTER...: the rows of those letters in the order given, each once, in every form,
// the rest of the table as without letters; a letter the selection does not give is refused
// with the letters it gives, and an operand that is no single letter is a usage error.
TEST_F(RowFormatsTest, ResiduesOfSomeLetters) {
  const std::vector<std::string> all = lines_of(run({"residues", "--tsv"}).out);
  auto row_of = [&all](char letter) {
    for (const std::string& line : all) {
      if (line[0] == letter && line[1] == '\t') return line + "\n";
    }
    return std::string("no row\n");
  };
  EXPECT_EQ(run({"residues", "--tsv", "M", "C", "M"}).out, all[0] + "\n" + row_of('M') + row_of('C'));
  const std::string text = run({"residues"}).out;
  const std::string some = run({"residues", "K"}).out;
  EXPECT_EQ(some, all[0] + "\n" + row_of('K') + text.substr(text.find("\n\n") + 1));
  EXPECT_EQ(run({"residues", "--mode", "variable", "--variable", "Oxidation", "--tsv", "m"})
                .out.find("\nm\tm\tOxidation\t"),
            all[0].size());

  const struct {
    std::vector<std::string> args;
    std::string letter;
  } refused[] = {
      {{"residues", "J"}, "J"},
      {{"residues", "A", "m"}, "m"},  // no variable modification gives 'm'
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(joined(c.args));
    const ToolRun r = run(c.args);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "pxchem: residue '" + c.letter +
                         "' is not a letter a peptide may use after the selection (letters: "
                         "ABCDEFGHIKLMNPQRSTVWXYZ)\n");
  }
  // An operand that is not one letter is a usage error.
  for (const std::string& operand : {std::string("AC"), std::string("")}) {
    const ToolRun r = run({"residues", "--json", operand});
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("pxchem: residues takes residue letters, one an operand: '" + operand +
                              "' is not one letter\nUsage:\n",
                          0),
              0u)
        << r.err;
  }
}

// isotopes reads a formula as mass does: written compactly it is the same pattern as in the
// library's form, the input shown as given; what the compact reading refuses too is refused
// with the grammar's message and hint, as mass refuses it.
TEST_F(RowFormatsTest, IsotopesReadCompactFormulas) {
  const struct {
    std::string compact;
    std::string written;
  } cases[] = {{"C6H12O6", "C6 H12 O6"}, {"CH4", "C1 H4"}, {"H2O", "H2 O1"}, {"SO4", "S1 O4"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.compact);
    const ToolRun compact = run({"isotopes", "--json", c.compact});
    const ToolRun written = run({"isotopes", "--json", c.written});
    ASSERT_EQ(compact.exit_status, 0) << compact.err;
    std::string expected = written.out;
    for (size_t at = expected.find(c.written); at != std::string::npos;
         at = expected.find(c.written, at)) {
      expected.replace(at, c.written.size(), c.compact);
    }
    EXPECT_EQ(compact.out, expected);
  }
  for (const std::string& formula : {std::string("C6H12O6X"), std::string("13C6"),
                                     std::string("C2 H4X")}) {
    SCOPED_TRACE(formula);
    const ToolRun mass = run({"mass", formula});
    const ToolRun r = run({"isotopes", formula});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, mass.err);
  }
}

}  // namespace
}  // namespace ptxtest
