// pxchem isotopes as its users run it: the text and JSON forms, the threshold, input from
// arguments, a file and standard input, and the refusals; and the "%.10e" text it prints.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <utility>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "json_value.h"
#include "run_tool.h"
#include "support/config_fixture.h"
#include "tool_fixture.h"
#include "tools/text_output.h"

namespace ptxtest {
namespace {

using ptxtest::run_pxchem;
using ptxtest::ToolRun;

std::string printf_text(const char* format, double v) {
  char text[512];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

std::string scientific10(double v) {
  char text[pxchem::kMaxScientificText];
  return std::string(text, pxchem::put_scientific10(text, v));
}

// The abundance text must be printf's, digit for digit: values at the rounding edges, powers
// of ten, the range edges of the exact form, special values and random values of every size.
TEST(Scientific10, MatchesPrintf) {
  const double specials[] = {0.0,     -0.0,    1.0,      0.9893,   0.5,     0.125,
                             1e-6,    1e-11,   9.99999999995e-12,     1e-12,   1e10,
                             9999999999.9, 9.99999999995, 9.999999999949999, 1.00000000005,
                             2.5e-7,  1.2345678905e-3,   4.4886324975815975e-05,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
  for (double v : specials) {
    SCOPED_TRACE(printf_text("%.17g", v));
    EXPECT_EQ(scientific10(v), printf_text("%.10e", v));
  }
  // The decimal exponent is guessed from the binary one: each power of ten and its neighbours.
  for (int k = -11; k <= 10; ++k) {
    const double power = std::pow(10.0, k);
    for (double v : {std::nextafter(power, 0.0), power, std::nextafter(power, 1e300)}) {
      ASSERT_EQ(scientific10(v), printf_text("%.10e", v)) << printf_text("%.17g", v);
    }
  }
  std::mt19937_64 random(18);
  std::uniform_real_distribution<double> exponent(-14.0, 12.0);
  for (int i = 0; i < 300000; ++i) {
    const double v = std::pow(10.0, exponent(random)) * (i % 7 == 0 ? -1 : 1);
    ASSERT_EQ(scientific10(v), printf_text("%.10e", v)) << printf_text("%.17g", v);
  }
  // Values whose eleventh significant digit is followed by exactly 5 in binary (ties).
  for (int digits = 1; digits < 2000; ++digits) {
    const double v = (digits * 2 + 1) / 2048.0;  // exact binary fractions
    ASSERT_EQ(scientific10(v), printf_text("%.10e", v)) << printf_text("%.17g", v);
  }
}

class IsotopesTest : public ::testing::Test {
 protected:
  IsotopesTest() : config_(ptxtest::config_with()) {}
  ToolRun run(std::vector<std::string> args, const std::string& input = "") const {
    args.insert(args.begin(), {"--params", config_.path(), "isotopes"});
    return run_pxchem(args, input);
  }
  ConfigDir config_;
};

std::string line(const std::string& input, int peak, double mass, double abundance) {
  return input + "\t" + std::to_string(peak) + "\t" + printf_text("%.10f", mass) + "\t" +
         printf_text("%.10e", abundance) + "\n";
}

// The test configuration's C and C2 H6 O1, worked by hand (every isotopologue enumerated):
// the peaks of at least 1e-6 of the whole, by default.
const std::string kHeader = "input\tpeak\tmass\tabundance\n";
const std::string kCarbon =
    line("C1", 0, 12.0, 0.9893) + line("C1", 1, 13.0033548378, 0.0107);
const std::string kEthanol = line("C2 H6 O1", 0, 46.041864812199996, 0.9756627354527867) +
                             line("C2 H6 O1", 1, 47.045322933894731, 0.022149945780234489) +
                             line("C2 H6 O1", 2, 48.046293027139143, 0.0021421673469009645) +
                             line("C2 H6 O1", 3, 49.049570336581581, 4.4886324975815975e-05);

// The same bytes from arguments, a file and standard input.
TEST_F(IsotopesTest, TextFromEveryInput) {
  const std::string expected = kHeader + kCarbon + kEthanol;
  const std::string file_name = config_.path() + "/formulas.txt";
  FILE* f = std::fopen(file_name.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("C1\r\nC2 H6 O1\n", f);
  std::fclose(f);
  const ToolRun runs[] = {run({"C1", "C2 H6 O1"}), run({"--file", file_name}),
                          run({"--file", "-"}, "\xEF\xBB\xBF" "C1\nC2 H6 O1")};
  for (const ToolRun& r : runs) {
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, expected);
  }
}

// --threshold is a fraction of the whole; 0 lists every peak down to 1e-290 (the tenth
// of ethanol is 5.4e-31).
TEST_F(IsotopesTest, Threshold) {
  EXPECT_EQ(run({"--threshold", "0.01", "C2 H6 O1"}).out,
            kHeader + line("C2 H6 O1", 0, 46.041864812199996, 0.9756627354527867) +
                line("C2 H6 O1", 1, 47.045322933894731, 0.022149945780234489));
  const ToolRun all = run({"--threshold=0", "C2 H6 O1"});
  EXPECT_EQ(all.exit_status, 0);
  EXPECT_NE(all.out.find(line("C2 H6 O1", 10, 56.090481342399997, 5.428857704656328e-31)),
            std::string::npos)
      << all.out;
  EXPECT_EQ(run({"--threshold", "1", "C1"}).out, kHeader);
  // Thresholds below the normal doubles are numbers from 0 to 1: they list what 0 lists.
  for (const char* tiny : {"1e-308", "4.9e-324", "1e-400"}) {
    SCOPED_TRACE(tiny);
    const ToolRun r = run({"--threshold", tiny, "C2 H6 O1"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, all.out);
  }
  // At the limit of kMaxIsotopeWork (2^21 carbon nucleon spans) the pattern is made.
  const ToolRun at_limit = run({"C2097151 H1"});
  EXPECT_EQ(at_limit.exit_status, 0) << at_limit.err;
  EXPECT_NE(at_limit.out.find("\nC2097151 H1\t"), std::string::npos);
}

// --json: one object a peak, with the four fields.
TEST_F(IsotopesTest, Json) {
  const ToolRun r = run({"--json", "C1", ""});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  ptxtest::JsonValue value;
  std::string error;
  ASSERT_TRUE(ptxtest::parse_json(r.out, &value, &error)) << error << r.out;
  ASSERT_EQ(value.kind, ptxtest::JsonValue::kArray);
  ASSERT_EQ(value.items.size(), 3u);
  const struct {
    const char* input;
    double peak, mass, abundance;
  } expected[] = {{"C1", 0, 12.0, 0.9893}, {"C1", 1, 13.0033548378, 0.0107}, {"", 0, 0.0, 1.0}};
  for (size_t i = 0; i < 3; ++i) {
    const ptxtest::JsonValue& peak = value[i];
    EXPECT_EQ(peak.member_order,
              (std::vector<std::string>{"input", "peak", "mass", "abundance"}));
    EXPECT_EQ(peak["input"].text, expected[i].input);
    EXPECT_EQ(peak["peak"].number, expected[i].peak);
    EXPECT_NEAR(peak["mass"].number, expected[i].mass, 1e-12);
    EXPECT_NEAR(peak["abundance"].number, expected[i].abundance, 1e-15);
  }
  EXPECT_EQ(run({"--json", "--threshold", "1", "C1"}).out, "[]\n");
}

// Refused input: its place and what is wrong on standard error, status 1, nothing printed,
// even when the refused formula comes after good ones. Command lines it cannot take: status 2.
TEST_F(IsotopesTest, Refusals) {
  const struct {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string err;  // the first line of standard error
  } cases[] = {
      {{"C1", "C2,H4"}, "", 1,
       "pxchem: formula 2: 'C2,H4': reading stops at position 3, at ','; only 'C2' is weighed"},
      {{"--file", "-"}, "C1\nC2 Xx1\n", 1,
       "pxchem: line 2: 'C2 Xx1': names the element 'Xx', which the element table lacks"},
      {{"C2 H-2"}, "", 1,
       "pxchem: formula 1: 'C2 H-2': the count of 'H' is -2; an isotope pattern needs counts of "
       "0 or more"},
      {{"--threshold", "2", "C1"}, "", 2,
       "pxchem: --threshold needs a number from 0 to 1 (a fraction of the whole), not '2'"},
      {{"--threshold", "1e-6x", "C1"}, "", 2,
       "pxchem: --threshold needs a number from 0 to 1 (a fraction of the whole), not '1e-6x'"},
      {{"--threshold", "nan", "C1"}, "", 2,
       "pxchem: --threshold needs a number from 0 to 1 (a fraction of the whole), not 'nan'"},
      {{"--fixed", "Acetyl", "C1"}, "", 2, "pxchem: isotopes takes --fixed only with --peptide"},
      {{"--file", "-", "C1"}, "", 2, "pxchem: isotopes takes formulas or --file, not both"},
      {{}, "", 2, "pxchem: isotopes needs a formula or --file"},
      {{"--peptide"}, "", 2, "pxchem: isotopes --peptide needs a sequence or --file"},
      {{"--peptide", "--file", "-", "PEPK"}, "", 2,
       "pxchem: isotopes --peptide takes sequences or --file, not both"},
      {{"--peptide", "PEPTIDEK", "PEP1K"}, "", 1,
       "pxchem: sequence 'PEP1K': position 4: "},
      {{"--peptide", "--file", "-"}, "PEPTIDEK\n\nK\n", 1, "pxchem: line 2: empty sequence"},
      // Counts the weighing refuses and formulas past kMaxIsotopeWork: refused at once.
      {{"C1", "C99999999999"}, "", 1,
       "pxchem: formula 2: 'C99999999999': the count of the element 'C' is outside the range of "
       "a 32-bit count"},
      {{"C2147483647 C1"}, "", 1,
       "pxchem: formula 1: 'C2147483647 C1': the sum of the counts of the element 'C' is outside "
       "the range of a 32-bit count"},
      {{"S2147483647"}, "", 1,
       "pxchem: formula 1: 'S2147483647': too large for an isotope pattern: its size (count x "
       "isotope span^2 summed over its elements) is 34359738352, past the limit of 2097152"},
      {{"--threshold", "0", "--file", "-"}, "C1\nC2097152 H1\n", 1,
       "pxchem: line 2: 'C2097152 H1': too large for an isotope pattern: its size (count x "
       "isotope span^2 summed over its elements) is 2097153, past the limit of 2097152"},
      {{"--threshold", "1e400", "C1"}, "", 2,
       "pxchem: --threshold needs a number from 0 to 1 (a fraction of the whole), not '1e400'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    const ToolRun r = run(c.args, c.input);
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.substr(0, std::min(r.err.find('\n'), c.err.size())), c.err);
  }
}

// The text of a run with every input field replaced by input.
std::string with_input(const std::string& out, const std::string& input) {
  std::string result;
  size_t start = 0;
  while (start < out.size()) {
    const size_t end = out.find('\n', start);
    const std::string line = out.substr(start, end - start);
    const size_t tab = line.find('\t');
    result += (start == 0 ? line : input + line.substr(tab)) + "\n";
    start = end + 1;
  }
  return result;
}

// --peptide: a sequence's pattern is that of its composition (terminal groups included), and a
// bracketed mass delta moves every peak by the delta, having no isotopes of its own.
TEST_F(IsotopesTest, Peptides) {
  const ToolRun peptide = run({"--peptide", "PEPTIDEK"});
  ASSERT_EQ(peptide.exit_status, 0) << peptide.err;
  EXPECT_EQ(peptide.out, with_input(run({"C40 H65 N9 O16"}).out, "PEPTIDEK"));
  const ToolRun json = run({"--peptide", "--json", "PEPTIDEK"});
  EXPECT_NE(json.out.find("[{\"input\": \"PEPTIDEK\", \"peak\": 0, \"mass\": "), std::string::npos)
      << json.out;

  const ToolRun plain = run({"--peptide", "--threshold", "1e-4", "PEPMK"});
  const ToolRun moved = run({"--peptide", "--threshold", "1e-4", "PEPM[+15.9949]K"});
  ASSERT_EQ(moved.exit_status, 0) << moved.err;
  std::vector<std::vector<std::string>> a, b;
  for (const auto& [text, fields] : {std::pair{&plain.out, &a}, std::pair{&moved.out, &b}}) {
    size_t start = text->find('\n') + 1;
    while (start < text->size()) {
      const size_t end = text->find('\n', start);
      std::vector<std::string> row;
      size_t field = start;
      for (size_t tab; (tab = text->find('\t', field)) < end; field = tab + 1) {
        row.push_back(text->substr(field, tab - field));
      }
      row.push_back(text->substr(field, end - field));
      fields->push_back(row);
      start = end + 1;
    }
  }
  ASSERT_EQ(a.size(), b.size());
  ASSERT_GT(a.size(), 3u);
  for (size_t k = 0; k < a.size(); ++k) {
    EXPECT_EQ(b[k][1], a[k][1]);
    EXPECT_NEAR(std::stod(b[k][2]), std::stod(a[k][2]) + 15.9949, 2e-10);
    EXPECT_EQ(b[k][3], a[k][3]);
  }
}

// A peptide under 15N metabolic labelling (PEPTIDEK, 9 nitrogens): every peak about 9 mass
// units above the natural one, peak 0 by 9 x (15N - 14N) exactly.
TEST(IsotopesOfLabelledPeptides, ShiftedByTheNitrogens) {
  std::string elements = ptxtest::kElements;
  elements.insert(elements.rfind("</elements>"),
                  R"(<element symbol="Nx" valency="3"><isotope mass="15.0001088982" abund="1"/>)"
                  "</element>");
  ConfigDir config("<pxconfig>" + elements + "<aminoAcids>" + ptxtest::kResidues +
                   "</aminoAcids><modifications>"
                   R"(<mod id="15N" type="standard" isotope="Nx" element="N"/>)"
                   "</modifications></pxconfig>");
  const ToolRun natural =
      run_pxchem({"--params", config.path(), "isotopes", "--peptide", "--json", "PEPTIDEK"});
  const ToolRun labelled = run_pxchem(
      {"--params", config.path(), "isotopes", "--peptide", "--fixed", "15N", "--json", "PEPTIDEK"});
  ASSERT_EQ(labelled.exit_status, 0) << labelled.err;
  ptxtest::JsonValue a, b;
  std::string error;
  ASSERT_TRUE(ptxtest::parse_json(natural.out, &a, &error)) << error;
  ASSERT_TRUE(ptxtest::parse_json(labelled.out, &b, &error)) << error;
  ASSERT_GT(b.items.size(), 3u);
  EXPECT_EQ(b[0]["peak"].number, 0);
  EXPECT_NEAR(b[0]["mass"].number - a[0]["mass"].number, 9 * (15.0001088982 - 14.0030740048),
              1e-9);
  // The labelled envelope's peaks are whole nucleons above the natural one's, peak for peak.
  for (size_t k = 0; k < b.items.size() && k < a.items.size(); ++k) {
    EXPECT_NEAR(b[k]["mass"].number - a[k]["mass"].number, 9 * 0.997, 0.01);
  }
  // Without the label's nitrogen variety the labelled envelope is narrower: a larger peak 0.
  EXPECT_GT(b[0]["abundance"].number, a[0]["abundance"].number);
}

// Element tables a pattern cannot be made of are named with the element at fault.
TEST(IsotopesOfOddTables, Refusals) {
  const std::string elements =
      R"(<elements><element symbol="C" valency="4"><isotope mass="12.0" abund="98.93"/>)"
      R"(<isotope mass="13.0033548378" abund="1.07"/></element>)"
      R"(<element symbol="Zr" valency="1"><isotope mass="90.0" abund="0"/></element>)"
      R"(<element symbol="Wd" valency="1"><isotope mass="10.0" abund="0.5"/>)"
      R"(<isotope mass="200.0" abund="0.5"/></element></elements>)";
  ConfigDir config("<pxconfig>" + elements + kPlainAminoAcids + "</pxconfig>");
  const struct {
    const char* formula;
    std::string err;
  } cases[] = {
      {"Zr1", "pxchem: formula 1: 'Zr1': the isotopes of 'Zr' have no abundance (they sum to 0)\n"},
      {"Wd1",
       "pxchem: formula 1: 'Wd1': the isotopes of 'Wd' are more than 100 mass units apart\n"},
      {"C200",
       "pxchem: formula 1: 'C200': the abundances sum to more or less than a double holds (the "
       "elements' sums to their counts: C 100^200)\n"},
  };
  for (const auto& c : cases) {
    const ToolRun r = run_pxchem({"--params", config.path(), "isotopes", c.formula});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
  // Percentages are taken as written: the pattern sums to 100^count.
  // (and below: masses beyond a double, named by element, in every weighing command)
  const ToolRun r = run_pxchem({"--params", config.path(), "isotopes", "C2"});
  EXPECT_EQ(r.out, kHeader + line("C2", 0, 24.0, 98.93 * 98.93) +
                       line("C2", 1, 25.0033548378, 2 * 98.93 * 1.07) +
                       line("C2", 2, 26.0067096756, 1.07 * 1.07));
}

// An element table that weighs beyond a double: an isotope mass of 1e308 (Hv) puts twice its
// mass past the doubles, two of 1.7e308 (Av) its average. Every command refuses with the element
// at fault, status 1 and nothing printed, rather than print inf or nan.
TEST(NonFiniteMasses, RefusedWithTheElement) {
  const std::string elements =
      std::string(ptxtest::kElements)
          .insert(std::string(ptxtest::kElements).rfind("</elements>"),
                  R"(<element symbol="Hv" valency="1"><isotope mass="1e308" abund="1"/></element>)"
                  R"(<element symbol="Av" valency="1"><isotope mass="1.7e308" abund="0.6"/>)"
                  R"(<isotope mass="1.7e308" abund="0.6"/></element>)");
  ConfigDir config("<pxconfig>" + elements + kPlainAminoAcids + "</pxconfig>");
  const struct {
    std::vector<std::string> args;
    std::string err;  // the last line of standard error (warnings on the table may come first)
  } cases[] = {
      {{"mass", "C1", "Hv2"},
       "pxchem: formula 2: 'Hv2': its monoisotopic mass is beyond a double: the element table's "
       "'Hv' weighs 1e+308 an atom (2 in the formula)"},
      {{"mass", "--average", "C1"},
       "pxchem: formula 1: 'C1': its average mass is beyond a double: the element table's 'Av' "
       "weighs inf an atom (0 in the formula)"},
      // Written compactly: a sum beyond a double, and a table whose average masses are not all
      // finite, are weighed by the library, which names the element.
      {{"mass", "CHv2"},
       "pxchem: formula 1: 'CHv2': its monoisotopic mass is beyond a double: the element table's "
       "'Hv' weighs 1e+308 an atom (2 in the formula)"},
      {{"mass", "--average", "CH4"},
       "pxchem: formula 1: 'CH4': its average mass is beyond a double: the element table's 'Av' "
       "weighs inf an atom (0 in the formula)"},
      // The peptide module refuses the reading at the first residue, naming the element.
      {{"peptide", "--average", "PEPK"},
       "pxchem: sequence 'PEPK': position 1: its average mass is beyond a double: the element "
       "table's 'Av' weighs inf an atom (0 in the formula)"},
      {{"isotopes", "Hv2"},
       "pxchem: formula 1: 'Hv2': the isotope masses of 'Hv' times its count are beyond a double"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), {"--params", config.path()});
    const ToolRun r = run_pxchem(args);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "");
    const size_t last = r.err.rfind('\n', r.err.size() >= 2 ? r.err.size() - 2 : 0);
    EXPECT_EQ(r.err.substr(last == std::string::npos ? 0 : last + 1), c.err + "\n");
  }
  // What stays finite is weighed as before.
  const ToolRun r = run_pxchem({"--params", config.path(), "mass", "C1 Hv1"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, 4), "1000");
}

}  // namespace
}  // namespace ptxtest
