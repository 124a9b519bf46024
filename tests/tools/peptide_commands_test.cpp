// pxchem's peptide commands as users run them: fragments (text and JSON), peptide's CHARGES and
// --tsv, bracket notation on the command line, and mods --long on the shipped configuration.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "json_value.h"
#include "peptide/peptide.h"
#include "run_tool.h"
#include "support/child_process.h"
#include "support/config_fixture.h"
#include "tool_fixture.h"

namespace ptxtest {
namespace {

using ptxtest::JsonValue;
using ptxtest::ToolRun;

// A parse failure is recorded but does not stop the caller, because gtest's ASSERT macros cannot
// be used in a function that returns a value. Callers therefore check the kind or the item count
// before they index into the result.
JsonValue parsed(const std::string& text) {
  JsonValue value;
  std::string error;
  EXPECT_TRUE(ptxtest::parse_json(text, &value, &error)) << error << "\n" << text;
  return value;
}

// Only labels a case in SCOPED_TRACE. The arguments are not quoted, so an empty one shows up just
// as an extra space.
std::string joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += a + " ";
  return text;
}

// gtest builds a new fixture object for each test, so each test has its own configuration. Tests
// compare what the tool prints with what the library computes from that same configuration, or
// compare two runs of the tool with each other.
class PeptideCommandsTest : public ::testing::Test {
 protected:
  PeptideCommandsTest() : config_(ptxtest::config_with()) {}
  // The argument list is taken by value because --params and its directory are inserted in front
  // of the subcommand. Callers pass the subcommand first and leave the configuration out; input
  // becomes the tool's standard input.
  ToolRun run(std::vector<std::string> args, const std::string& input = "") const {
    args.insert(args.begin(), {"--params", config_.path()});
    return ptxtest::run_pxchem(args, input);
  }
  // The ions the library gives the sequences under the fixture with no selection, as rows
  // (sequence, ion, charge, m/z) in the order fragments prints them.
  struct Row {
    // The ion holds its letter and number together, as in "b2", so it can be compared directly
    // with the table's ion column.
    std::string sequence, ion;
    int charge;
    double mz;
  };
  // The nesting of the loops fixes the row order: sequence, then ion type, then ion number, then
  // charge. With two masses for type b and charges {1, 2}, the rows are b1 at 1, b1 at 2, b2 at 1,
  // b2 at 2. Nothing is sorted or made unique here, so callers pass types and charges already in
  // the order the tool is expected to print.
  std::vector<Row> expected_rows(const std::vector<std::string>& sequences, const char* types,
                                 const std::vector<int>& charges) const {
    std::vector<Row> rows;
    // Weighed in a child, which starts from a fresh library, and printed to 17 digits.
    ChildResult child = run_in_child([&] {
      // The configuration is chosen inside the child and before the first sequence is read, so the
      // library state this sets up stays out of the test process.
      config_.use();
      for (const std::string& s : sequences) {
        Peptide peptide;
        // The child reports failure through its exit status: 3 when a sequence is refused, 4 when
        // its fragments cannot be weighed. The parent sees either one as a status other than 0.
        if (!read_peptide(s.data(), s.size(), &peptide).ok()) std::exit(3);
        for (const char* t = types; *t != '\0'; ++t) {
          IonType type;
          // type has no initial value and is filled from the letter, so types must hold only
          // letters that name an ion type.
          ion_type_from_letter(*t, &type);
          std::vector<double> masses;
          if (!fragment_masses(peptide, type, false, &masses).ok()) std::exit(4);
          // Masses are indexed from 0 but ions are numbered from 1, so masses[0] is printed as b1
          // or y1.
          for (size_t k = 0; k < masses.size(); ++k) {
            for (int z : charges) {
              // Seventeen significant digits are enough for strtod to give back exactly the same
              // double, so passing the value through text costs no precision. The four
              // tab-separated fields must stay in step with the indexes used when the parent reads
              // them.
              std::printf("%s\t%c%zu\t%d\t%.17g\n", s.c_str(), *t, k + 1, z,
                          peptide_mz(masses[k], z));
            }
          }
        }
      }
    });
    // This cannot be an ASSERT in a function that returns rows. Whatever rows a failed child did
    // print are still returned, and the caller compares their number with the tool's output.
    EXPECT_EQ(child.exit_status, 0);
    for (const std::string& line : lines_of(child.out)) {
      const std::vector<std::string> f = split(line, '\t');
      rows.push_back(Row{f[0], f[1], std::atoi(f[2].c_str()), std::strtod(f[3].c_str(), nullptr)});
    }
    return rows;
  }
  // Both --params and the child's use() refer to this one configuration, which has to exist until
  // the last run of the test has ended.
  ConfigDir config_;
};

// The text table: its header, then one row per ion and charge in the order the options give,
// each m/z with ten decimals.
TEST_F(PeptideCommandsTest, FragmentsText) {
  // types and charges give each option's expected meaning, not its spelling. Ion types keep the
  // order given and lose repeats, so "c,x,c" becomes "cx". Charges are expanded, sorted and made
  // unique, so "1-2" becomes {1, 2} and "3,1" becomes {1, 3}.
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> sequences;
    const char* types;
    std::vector<int> charges;
  } cases[] = {
      {{"fragments", "GAK", "PEPTIDE"}, {"GAK", "PEPTIDE"}, "by", {1}},
      {{"fragments", "--ions", "y,a,z", "--charge", "1-2", "GAMK"}, {"GAMK"}, "yaz", {1, 2}},
      {{"fragments", "--ions", "c,x,c", "--charge", "3,1", "MSK"}, {"MSK"}, "cx", {1, 3}},
      {{"fragments", "--ions", "b", "G"}, {"G"}, "b", {1}},  // a single residue has none
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(joined(c.args));
    const ToolRun r = run(c.args);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "sequence\tion\tcharge\tmz\tname");
    const std::vector<Row> rows = expected_rows(c.sequences, c.types, c.charges);
    // The extra line is the header. The check has to be fatal because the loop below reads lines[i
    // + 1] for every expected row.
    ASSERT_EQ(lines.size(), rows.size() + 1);
    for (size_t i = 0; i < rows.size(); ++i) {
      const std::vector<std::string> f = split(lines[i + 1], '\t');
      ASSERT_EQ(f.size(), 5u) << lines[i + 1];
      EXPECT_EQ(f[0], rows[i].sequence);
      EXPECT_EQ(f[1], rows[i].ion);
      EXPECT_EQ(f[2], std::to_string(rows[i].charge));
      // Rounding to ten decimals moves a value by at most half a unit in the last place, which is
      // 5e-11.
      EXPECT_NEAR(std::strtod(f[3].c_str(), nullptr), rows[i].mz, 5e-11);
      // Eleven characters are the point and ten digits: "12.0000000000" has 13 characters with the
      // point at index 2, and 13 - 2 = 11.
      EXPECT_EQ(f[3].size() - f[3].find('.'), 11u);
      // The mzPAF name: the ion, and its charge above 1.
      EXPECT_EQ(f[4], rows[i].ion + (rows[i].charge > 1 ? "^" + f[2] : ""));
    }
  }
}

// --json: the same rows as objects with the fields sequence, ion, type, number, charge, mz.
TEST_F(PeptideCommandsTest, FragmentsJson) {
  // The text table serves as the reference for the JSON form, so both runs must be given the same
  // options and sequences. The bracketed sequence shows that the notation is carried unchanged
  // into the sequence field.
  const ToolRun text = run({"fragments", "--ions", "b,y", "--charge", "1,2", "GAK", "M[Oxidation]K"});
  const ToolRun json =
      run({"fragments", "--ions", "b,y", "--charge", "1,2", "--json", "GAK", "M[Oxidation]K"});
  ASSERT_EQ(json.exit_status, 0) << json.err;
  const JsonValue value = parsed(json.out);
  const std::vector<std::string> lines = lines_of(text.out);
  ASSERT_EQ(value.kind, JsonValue::kArray);
  ASSERT_EQ(value.items.size(), lines.size() - 1);
  for (size_t i = 0; i < value.items.size(); ++i) {
    const JsonValue& o = value[i];
    const std::vector<std::string> f = split(lines[i + 1], '\t');
    // members is a std::map and sorts its keys, so only member_order can show the order in which
    // the fields were printed.
    EXPECT_EQ(o.member_order,
              (std::vector<std::string>{"sequence", "ion", "type", "number", "charge", "mz",
                                        "name"}));
    EXPECT_EQ(o["sequence"].text, f[0]);
    EXPECT_EQ(o["ion"].text, f[1]);
    EXPECT_EQ(o["type"].text, f[1].substr(0, 1));
    // The ion column is taken apart to check two fields: "b2" gives type "b" from its first
    // character and number 2 from the rest.
    EXPECT_EQ(o["number"].number, std::atof(f[1].c_str() + 1));
    EXPECT_EQ(o["charge"].number, std::atof(f[2].c_str()));
    // The text value has been rounded to ten decimals, so the two are compared within that
    // rounding and not for equality.
    EXPECT_NEAR(o["mz"].number, std::strtod(f[3].c_str(), nullptr), 5e-11);
    EXPECT_EQ(o["name"].text, f[4]);
  }
  // A single residue has no fragments, and the output must still be a valid JSON document: an
  // empty array, not empty text.
  const ToolRun none = run({"fragments", "--json", "G"});
  EXPECT_EQ(none.out, "[]\n");
}

// peptide: one CHARGES value keeps the one-number lines; several give the m/z at each charge
// on the sequence's line; --tsv gives a header and one row per sequence.
TEST_F(PeptideCommandsTest, PeptideChargesAndTsv) {
  // These masses, printed without a charge, are the reference from which every m/z below is worked
  // out.
  const ToolRun masses = run({"peptide", "GAK", "PEPTIDE"});
  ASSERT_EQ(masses.exit_status, 0) << masses.err;
  const std::vector<std::string> m = lines_of(masses.out);
  ASSERT_EQ(m.size(), 2u);
  // Adds z protons to the neutral mass and divides by z. A mass of 1000 at charge 2 gives (1000 +
  // 2 * 1.00728) / 2, about 501.00728. The mass is taken as text because it comes straight from
  // the tool's output.
  auto mz = [](const std::string& mass, int z) {
    return (std::strtod(mass.c_str(), nullptr) + z * kProtonMass) / z;
  };
  const ToolRun one = run({"peptide", "--charge", "2", "GAK", "PEPTIDE"});
  const ToolRun range = run({"peptide", "--charge", "1-3", "GAK", "PEPTIDE"});
  const ToolRun list = run({"peptide", "--charge", "3,1,2,2", "GAK", "PEPTIDE"});
  // The list "3,1,2,2" is unsorted and repeats 2, so equal output shows that it is reduced to the
  // same charges as the range 1-3.
  EXPECT_EQ(range.out, list.out);
  const ToolRun tsv = run({"peptide", "--tsv", "--charge", "1,3", "GAK", "PEPTIDE"});
  ASSERT_EQ(tsv.exit_status, 0) << tsv.err;
  const std::vector<std::string> rows = lines_of(tsv.out);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], "sequence\tmass\tmz_1\tmz_3");
  const ToolRun plain_tsv = run({"peptide", "--tsv", "GAK"});
  // Without --charge there are no mz columns, and the mass has the same digits as in the plain
  // output.
  EXPECT_EQ(lines_of(plain_tsv.out), (std::vector<std::string>{"sequence\tmass", "GAK\t" + m[0]}));
  const char* sequences[] = {"GAK", "PEPTIDE"};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(sequences[i]);
    // The expected value starts from a mass already rounded to ten decimals and the printed one is
    // rounded again, so the tolerance is wider than one rounding step.
    EXPECT_NEAR(std::strtod(lines_of(one.out)[i].c_str(), nullptr), mz(m[i], 2), 1e-9);
    const std::vector<std::string> f = split(lines_of(range.out)[i], '\t');
    ASSERT_EQ(f.size(), 3u);
    // Column z - 1 holds charge z, because the range starts at 1 and the line has no sequence or
    // mass before its m/z values.
    for (int z = 1; z <= 3; ++z) EXPECT_NEAR(std::strtod(f[z - 1].c_str(), nullptr), mz(m[i], z), 1e-9);
    const std::vector<std::string> t = split(rows[i + 1], '\t');
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0], sequences[i]);
    EXPECT_EQ(t[1], m[i]);
    EXPECT_NEAR(std::strtod(t[2].c_str(), nullptr), mz(m[i], 1), 1e-9);
    EXPECT_NEAR(std::strtod(t[3].c_str(), nullptr), mz(m[i], 3), 1e-9);
  }
}

// A charge that is not a whole number from 1 is a usage error naming --charge and what it
// takes, for peptide and fragments alike.
TEST_F(PeptideCommandsTest, ChargeRefusals) {
  // charges is used twice, as the argument and as the text quoted back in the message; why is the
  // reason that follows it. In "1-" the part after the dash is empty, hence the empty quotes.
  // 1000001 is one past the limit, while the twenty nines exceed even a 64-bit integer and must
  // get the same answer, not a wrapped value.
  const struct {
    const char* charges;
    const char* why;
  } cases[] = {
      {"0", "a charge cannot be 0"},
      {"-1", "a charge cannot be negative"},
      {"1,-2", "a charge cannot be negative"},
      {"3-1", "the range '3-1' ends below its start"},
      {"two", "'two' is not a number"},
      {"2x", "'2x' is not a number"},
      {"1.5", "'1.5' is not a number"},
      {"1,,2", "an empty item"},
      {"1-", "'' is not a number"},
      {"", "no charge given"},
      {"1000001", "'1000001' is too large"},
      {"99999999999999999999", "'99999999999999999999' is too large"},
  };
  for (const char* command : {"peptide", "fragments"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(command) + " " + c.charges);
      const ToolRun r = run({command, "--charge", c.charges, "GAK"});
      EXPECT_EQ(r.exit_status, 2);
      EXPECT_EQ(r.out, "");
      // rfind with position 0 matches only at the start, so this tests a prefix. Whatever the tool
      // prints after that first line is left open.
      EXPECT_EQ(r.err.rfind(std::string("pxchem: --charge '") + c.charges + "': " + c.why +
                                "; --charge takes Z, A-B or a comma list of them, whole numbers "
                                "from 1 to 1000000\n",
                            0),
                0u)
          << r.err;
    }
  }
  // Ion types must be separated by commas and are case-sensitive, so "by" and "B" are refused
  // although b and y are valid. The empty item in "b,,y" and the wholly empty list are refused
  // too.
  for (const char* ions : {"q", "b,,y", "", "by", "B"}) {
    SCOPED_TRACE(ions);
    const ToolRun r = run({"fragments", "--ions", ions, "GAK"});
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_NE(r.err.find("is not an ion type; --ions takes a comma list of a, b, c, x, y, z"),
              std::string::npos)
        << r.err;
  }
}

// Brackets on the command line weigh as the variable letters, with or without a selection;
// a refused bracket names the sequence (or line) and its position, and nothing is printed.
TEST_F(PeptideCommandsTest, BracketNotation) {
  // Here 'm' stands for oxidised M and 's' for phosphorylated S, the same two changes the brackets
  // spell out in the next run. The unmodified GMSK in both runs shows that selecting variable
  // modifications leaves plain residues alone.
  const ToolRun letters =
      run({"peptide", "--mode", "variable", "--variable", "Oxidation", "--variable", "Phospho",
           "GmsK", "GMSK"});
  const ToolRun brackets = run({"peptide", "GM[Oxidation]S[Phospho]K", "GMSK"});
  ASSERT_EQ(brackets.exit_status, 0) << brackets.err;
  EXPECT_EQ(brackets.out, letters.out);
  // A variable letter and a bracket are mixed in one sequence, then the letter is replaced by a
  // numeric mass delta. The delta is a decimal figure and not a formula, so the two masses are
  // compared within a tolerance.
  const ToolRun both = run({"peptide", "--mode", "variable", "--variable", "Oxidation",
                            "GmS[Phospho]K", "GM[+15.9949146196]S[Phospho]K"});
  ASSERT_EQ(both.exit_status, 0) << both.err;
  const std::vector<std::string> b = lines_of(both.out);
  EXPECT_NEAR(std::strtod(b[0].c_str(), nullptr), std::strtod(b[1].c_str(), nullptr), 1e-9);
  const ToolRun fragments_letters = run({"fragments", "--mode", "variable", "--variable",
                                         "Oxidation", "--ions", "b", "GmK"});
  const ToolRun fragments_brackets = run({"fragments", "--ions", "b", "GM[Oxidation]K"});
  EXPECT_EQ(split(fragments_letters.out, '\t').back(), split(fragments_brackets.out, '\t').back());

  const struct {
    std::vector<std::string> args;
    std::string input;
    std::string err;
  } refusals[] = {
      {{"peptide", "GAK", "PEPM[Oxidaton]K"}, "",
       "pxchem: sequence 'PEPM[Oxidaton]K': position 5: no modification 'Oxidaton' in the "
       "configuration\n"},
      {{"fragments", "--file", "-"}, "GAK\nGAK[Oxidation]\n",
       "pxchem: line 2: position 4: modification 'Oxidation' has no site for residue 'K'\n"},
      {{"peptide", "PEPM[+1.2.3]K"}, "",
       "pxchem: sequence 'PEPM[+1.2.3]K': position 5: the mass delta '+1.2.3' is not a number\n"},
      {{"fragments", "GA[Oxidation"}, "",
       "pxchem: sequence 'GA[Oxidation': position 3: '[' without its ']'\n"},
      {{"peptide", "[Acetyl]-"}, "", "pxchem: sequence '[Acetyl]-': empty sequence\n"},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.err);
    const ToolRun r = run(c.args, c.input);
    // Refused content exits with 1, unlike the usage errors above, which exit with 2.
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

// B, Z and X weigh as D, E and L: peptide and fragments say so once a letter, naming the first
// sequence (or line) and the residue's place (brackets not counted), and weigh as before. A
// modified residue's letter, which names a form of its own, is not one of them.
TEST_F(PeptideCommandsTest, AmbiguousLettersAreWarnedAbout) {
  // Shared by two cases in which B is the fourth residue. In PEP[+1.0]BK it is the tenth character
  // but still residue 4, because the bracket is not counted.
  const std::string b = "B at residue 4 is an ambiguous letter, weighed as D\n";
  const struct {
    std::vector<std::string> args;
    std::string input;
    std::string err;
  } cases[] = {
      {{"peptide", "PEPBK", "PBX", "BB"}, "",
       "pxchem: warning: sequence 'PEPBK': " + b +
           "pxchem: warning: sequence 'PBX': X at residue 3 is an ambiguous letter, weighed as "
           "L\n"},
      {{"peptide", "--tsv", "--file", "-"}, "PEPTIDE\nZK\nKZB\n",
       "pxchem: warning: line 2: Z at residue 1 is an ambiguous letter, weighed as E\n"
       "pxchem: warning: line 3: B at residue 3 is an ambiguous letter, weighed as D\n"},
      {{"fragments", "PEP[+1.0]BK"}, "", "pxchem: warning: sequence 'PEP[+1.0]BK': " + b},
      {{"fragments", "--file", "-"}, "GAK\nGAKXA\n",
       "pxchem: warning: line 2: X at residue 4 is an ambiguous letter, weighed as L\n"},
      {{"peptide", "--mode", "variable", "--variable", "Oxidation", "GmK", "PEPTIDE"}, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(joined(c.args));
    const ToolRun r = run(c.args, c.input);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(r.out.empty());
  }
  // The plain output holds masses without sequences, so the two runs can be compared as whole
  // texts although their arguments differ.
  EXPECT_EQ(run({"peptide", "PEPBK", "PEPZK", "PEPXK"}).out,
            run({"peptide", "PEPDK", "PEPEK", "PEPLK"}).out);
}

// mods --long on the shipped configuration: every Unimod definition's deltas against Unimod's
// published values (../shared/reference/modifications.tsv). The monoisotopic delta agrees to
// 5e-5 Da; the average one to 5e-4 (Unimod gives 4 decimals from older element weights).
TEST(ModsLong, ShippedDefinitionsMatchUnimod) {
  const struct {
    const char* id;
    double mono, average;
  } reference[] = {
      {"Carbamidomethyl", 57.021464, 57.0513},   {"Oxidation", 15.994915, 15.9994},
      {"Phospho", 79.966331, 79.9799},           {"Acetyl", 42.010565, 42.0367},
      {"Amidated", -0.984016, -0.9848},          {"Deamidated", 0.984016, 0.9848},
      {"Gln->pyro-Glu", -17.026549, -17.0305},   {"Glu->pyro-Glu", -18.010565, -18.0153},
      {"Methyl", 14.01565, 14.0266},             {"Dimethyl", 28.0313, 28.0532},
      {"Trimethyl", 42.04695, 42.0797},          {"Formyl", 27.994915, 28.0101},
      {"Carbamyl", 43.005814, 43.0247},          {"Propionamide", 71.037114, 71.0779},
      {"Nitro", 44.985078, 44.9976},             {"Sulfo", 79.956815, 80.0632},
      {"Label:13C(6)", 6.020129, 5.9559},        {"Label:13C(6)15N(2)", 8.014199, 7.9427},
      {"Label:13C(6)15N(4)", 10.008269, 9.9296}, {"Label:2H(4)", 4.025107, 4.0246},
      {"Label:18O(2)", 4.008491, 3.9995},        {"TMT6plex", 229.162932, 229.2634},
      {"iTRAQ4plex", 144.102063, 144.1544},      {"GG", 114.042927, 114.1026},
      {"Ammonia-loss", -17.026549, -17.0305},    {"Dehydrated", -18.010565, -18.0153},
      {"Carboxymethyl", 58.005479, 58.0361},     {"Pyro-carbamidomethyl", 39.994915, 40.0208},
      {"Met-loss", -131.040485, -131.1961},      {"Cation:Na", 21.981943, 21.9818},
      {"Biotin", 226.077598, 226.2954},          {"HexNAc", 203.079373, 203.1925},
      {"Hex", 162.052824, 162.1406},
  };
  // The tool is run directly and not through the fixture, whose helper would put its own --params
  // in front.
  const ToolRun json =
      ptxtest::run_pxchem({"--params", PTX_SHIPPED_PARAMS, "mods", "--long", "--json"});
  ASSERT_EQ(json.exit_status, 0) << json.err;
  const JsonValue all = parsed(json.out);
  const ToolRun text = ptxtest::run_pxchem({"--params", PTX_SHIPPED_PARAMS, "mods", "--long"});
  const std::vector<std::string> rows = lines_of(text.out);
  // Besides the header there must be one text row per JSON item, because an index found in the
  // JSON is used below to pick the text row.
  ASSERT_EQ(rows.size(), all.items.size() + 1);
  EXPECT_EQ(rows[0], "id\tformula\tmono\taverage\ttype\tsites\tlabelling\tsilac\tasWritten");
  for (const auto& r : reference) {
    SCOPED_TRACE(r.id);
    // The item count stands for "not found", since no valid index can equal it. A missing id is
    // then stopped by the ASSERT_LT before anything is indexed.
    size_t found = all.items.size();
    for (size_t i = 0; i < all.items.size(); ++i) {
      if (all[i]["id"].text == r.id) found = i;
    }
    ASSERT_LT(found, all.items.size());
    const JsonValue& d = all[found];
    EXPECT_NEAR(d["mono"].number, r.mono, 5e-5);
    EXPECT_NEAR(d["average"].number, r.average, 5e-4);
    EXPECT_FALSE(d["sites"].items.empty());
    const std::vector<std::string> f = split(rows[found + 1], '\t');
    ASSERT_EQ(f.size(), 9u);
    EXPECT_EQ(f[0], r.id);
    EXPECT_NEAR(std::strtod(f[2].c_str(), nullptr), r.mono, 5e-5);
  }
  // The suite's own: SILAC with site formulas, the 15N labelling, a cyclic one, as written.
  auto by_id = [&](const char* id) -> const JsonValue& {
    // A linear search that returns a reference into all, so its results stay valid only while all
    // exists.
    for (const JsonValue& d : all.items) {
      if (d["id"].text == id) return d;
    }
    // Static, so that the reference is still valid after the lambda returns. An unknown id yields
    // this null value, whose named members also read as null, so the checks on them fail in the
    // ordinary way.
    static const JsonValue kNone;
    return kNone;
  };
  const JsonValue& silac = by_id("SILAC K+8 R+10");
  EXPECT_TRUE(silac["silac"].boolean);
  // A SILAC definition carries its formulas on the sites, so its own formula is null and each site
  // has its own mono value.
  EXPECT_EQ(silac["formula"].kind, JsonValue::kNull);
  // Fatal because indexing an array uses at(), which throws when the site is missing.
  ASSERT_EQ(silac["sites"].items.size(), 2u);
  EXPECT_EQ(silac["sites"][0]["aa"].text, "K");
  EXPECT_NEAR(silac["sites"][0]["mono"].number, 8.014199, 5e-5);
  const JsonValue& n15 = by_id("Label:15N (metabolic)");
  EXPECT_EQ(n15["labelling"]["element"].text, "N");
  EXPECT_EQ(n15["labelling"]["isotope"].text, "Nx");
  EXPECT_TRUE(by_id("Disulfide")["cyclic"].boolean);
  // Both values of the flag are checked. A member that is absent would also read as false, so the
  // true one here shows that the field is really printed.
  EXPECT_TRUE(by_id("Amidated")["asWritten"].boolean);
  EXPECT_FALSE(by_id("Acetyl")["asWritten"].boolean);
  // A site that is not tied to one residue has '*' as its aa, and term then says which end of the
  // peptide it belongs to.
  EXPECT_EQ(by_id("Acetyl")["sites"][0]["aa"].text, "*");
  EXPECT_EQ(by_id("Acetyl")["sites"][0]["term"].text, "n");
}

}  // namespace
}  // namespace ptxtest
