// pxchem's spectrum commands as users run them: fragments with losses, immonium and precursor
// ions and their mzPAF names; annotate of a spectrum from an MGF file (by title, by index, by a
// pairs file), its rows, summary and JSON, and the warnings of a malformed block.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "json_value.h"
#include "run_tool.h"
#include "support/config_fixture.h"
#include "tool_fixture.h"

namespace ptxtest {
namespace {

JsonValue parsed(const std::string& text) {
  JsonValue value;
  std::string error;
  EXPECT_TRUE(parse_json(text, &value, &error)) << error << "\n" << text;
  return value;
}

// The tool fixture's Phospho, with the loss of its serine and threonine.
const char kLosses[] = R"(
<mod id="Phospho with loss" formula="H1 O3 P1" type="variable"><site aa="S" neutralLoss="H3 O4 P1"/><site aa="T" neutralLoss="H3 O4 P1"/></mod>
<mod id="Broken loss" formula="O1" type="variable"><site aa="W" neutralLoss="Qq2"/></mod>
)";

class AnnotateTest : public ::testing::Test {
 protected:
  AnnotateTest() : config_(config_with(kLosses)) {}
  ToolRun run(std::vector<std::string> args, const std::string& input = "") const {
    args.insert(args.begin(), {"--params", config_.path()});
    return run_pxchem(args, input);
  }
  // A file in the configuration's directory (removed with it).
  std::string write(const std::string& name, const std::string& text) const {
    const std::string path = config_.path() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // The fragments rows of args as name -> m/z.
  std::map<std::string, double> ions(std::vector<std::string> args) const {
    args.insert(args.begin(), {"fragments", "--tsv"});
    const ToolRun r = run(args);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    std::map<std::string, double> named;
    const std::vector<std::string> lines = lines_of(r.out);
    for (size_t i = 1; i < lines.size(); ++i) {
      const std::vector<std::string> f = split(lines[i], '\t');
      EXPECT_EQ(f.size(), 7u);
      if (f.size() == 7) named[f[6]] = std::strtod(f[5].c_str(), nullptr);
    }
    return named;
  }
  ConfigDir config_;
};

constexpr double kProton = 1.007276466621;
constexpr double kWater = 2 * 1.00782503223 + 15.99491461957;
constexpr double kAmmonia = 3 * 1.00782503223 + 14.00307400443;
constexpr double kPhosphoric = 3 * 1.00782503223 + 4 * 15.99491461957 + 30.97376163;  // the fixture's P

// fragments: losses follow their carriers, immonium and precursor ions come last, --max-charge
// gives 1 to Z; every row's name is its mzPAF name.
TEST_F(AnnotateTest, FragmentsWithLosses) {
  const auto all = ions({"--losses", "all", "--immonium", "--precursor", "--max-charge", "2",
                         "GS[Phospho with loss]K"});
  EXPECT_NEAR(all.at("b2") - all.at("b2-H2O"), kWater, 1e-9);
  EXPECT_NEAR(all.at("b2") - all.at("b2-H3PO4"), kPhosphoric, 1e-9);
  EXPECT_NEAR(all.at("y1") - all.at("y1-NH3"), kAmmonia, 1e-9);
  EXPECT_NEAR(all.at("y1^2") - all.at("y1-NH3^2"), kAmmonia / 2, 1e-9);
  EXPECT_EQ(all.count("b1-H2O"), 0u);  // G carries nothing
  EXPECT_NEAR((all.at("p^2") * 2 - 2 * kProton) - (all.at("p") - kProton), 0.0, 1e-9);
  EXPECT_EQ(all.count("IS[Phospho with loss]"), 1u);
  EXPECT_EQ(all.count("IG"), 1u);
  const auto standard = ions({"--losses", "standard", "GS[Phospho with loss]K"});
  EXPECT_EQ(standard.count("b2-H3PO4"), 0u);
  EXPECT_EQ(standard.count("b2-H2O"), 1u);
  const auto two = ions({"--losses", "standard", "--max-losses", "2", "GSK"});
  EXPECT_EQ(two.count("y2-H2O-NH3"), 1u);
  EXPECT_EQ(two.count("y2-H2O-H2O"), 1u);
  // The plain rows are unchanged by the new column's company.
  const auto plain = ions({"GSK"});
  EXPECT_EQ(plain.size(), 4u);
  // A modification's loss that cannot be weighed is a warning when the losses are asked for.
  const ToolRun broken = run({"fragments", "--losses", "mods", "GAK"});
  EXPECT_EQ(broken.exit_status, 0);
  EXPECT_NE(broken.err.find("warning: neutralLoss 'Qq2'"), std::string::npos) << broken.err;
  EXPECT_EQ(run({"fragments", "GAK"}).err, "");
  // A series too large to hold is refused before anything is written.
  const ToolRun huge = run({"fragments", "--charge", "1-1000000", "PEPTIDEKPEPTIDEKPEPTIDEK"});
  EXPECT_EQ(huge.exit_status, 1);
  EXPECT_EQ(huge.out, "");
  EXPECT_NE(huge.err.find("more than the 20000000"), std::string::npos) << huge.err;
}

// The shipped configuration carries Unimod's losses: H3PO4 of a phosphoserine and a
// phosphothreonine (not a phosphotyrosine), CH4OS of methionine sulfoxide, SO3 of a sulfo group,
// a HexNAc's own formula; the site-specific forms carry them too.
TEST(ShippedLosses, UnimodLosses) {
  const struct {
    const char* sequence;
    const char* loss;  // the b2 loss, "" for none
  } cases[] = {
      {"GS[Phospho]K", "b2-H3PO4"},        {"GT[Phospho]K", "b2-H3PO4"},
      {"GY[Phospho]K", ""},                {"GM[Oxidation]K", "b2-CH4OS"},
      {"GS[Sulfo]K", "b2-O3S"},            {"GS[HexNAc]K", "b2-C8H13NO5"},
      {"GS[Phospho (STY)]K", "b2-H3PO4"},  {"GM[Oxidation (M)]K", "b2-CH4OS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sequence);
    const ToolRun r = run_pxchem({"--params", PTX_SHIPPED_PARAMS, "fragments", "--tsv", "--ions",
                                  "b", "--losses", "mods", c.sequence});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<std::string> names;
    for (const std::string& line : lines_of(r.out)) names.push_back(split(line, '\t').back());
    const std::vector<std::string> want =
        *c.loss != '\0' ? std::vector<std::string>{"name", "b1", "b2", c.loss}
                         : std::vector<std::string>{"name", "b1", "b2"};
    EXPECT_EQ(names, want);
  }
}

TEST_F(AnnotateTest, UsageErrors) {
  const struct {
    std::vector<std::string> args;
    const char* words;
  } cases[] = {
      {{"fragments", "--charge", "1", "--max-charge", "2", "GAK"}, "not both"},
      {{"fragments", "--losses", "some", "GAK"}, "--losses 'some'"},
      {{"fragments", "--losses", "all", "--max-losses", "3", "GAK"}, "--max-losses '3'"},
      {{"fragments", "--max-losses", "2", "GAK"}, "needs --losses"},
      {{"fragments", "--max-charge", "1-3", "GAK"}, "--max-charge '1-3'"},
      {{"annotate", "GAK"}, "needs --mgf"},
      {{"annotate", "--mgf", "x.mgf"}, "needs a SEQUENCE"},
      {{"annotate", "--mgf", "x.mgf", "--tolerance", "20", "GAK"}, "tolerance '20'"},
      {{"annotate", "--mgf", "x.mgf", "--pairs", "p.txt", "GAK"}, "not both"},
      {{"annotate", "--mgf", "x.mgf", "--title", "a", "--index", "1", "GAK"}, "not both"},
      {{"annotate", "--mgf", "x.mgf", "--losses", "all", "--max-losses", "5", "GAK"},
       "--max-losses '5'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    const ToolRun r = run(c.args);
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.words), std::string::npos) << r.err;
  }
}

// annotate says what the other commands that read sequences say before its output: the note of
// a named bracket that loses a fixed change and an ambiguous letter's, naming the sequence (or
// the pairs file's line); a refused operand is named once.
TEST(ShippedAnnotate, SequenceNotesAndRefusals) {
  const std::string mgf = "annotate_notes.mgf";
  const std::string pairs = "annotate_notes_pairs.txt";
  std::ofstream(mgf, std::ios::binary) << "BEGIN IONS\nTITLE=t\nCHARGE=2+\n100 5\nEND IONS\n";
  std::ofstream(pairs, std::ios::binary) << "t\tC[Carboxymethyl]BK\nt\tGS[Nothing]K\n";
  const std::string bracket =
      "the named bracket on C at residue 1 weighs C as configured, without fixed modification "
      "'Carbamidomethyl' (only the residues of a DEQType=\"SILAC\" definition carry a fixed "
      "change into their variants)\n";
  const std::string letter = "B at residue 2 is an ambiguous letter, weighed as D\n";
  const std::string nothing = "position 3: no modification 'Nothing' in the configuration\n";
  const struct {
    std::vector<std::string> args;
    int exit_status;
    std::string err;
  } cases[] = {
      {{"C[Carboxymethyl]BK"}, 0,
       "pxchem: warning: sequence 'C[Carboxymethyl]BK': " + bracket +
           "pxchem: warning: sequence 'C[Carboxymethyl]BK': " + letter},
      {{"--pairs", pairs, "--keep-going"}, 1,
       "pxchem: " + pairs + " line 2: sequence 'GS[Nothing]K': " + nothing +
           "pxchem: warning: " + pairs + " line 1: " + bracket + "pxchem: warning: " + pairs +
           " line 1: " + letter},
      {{"GS[Nothing]K"}, 1, "pxchem: sequence 'GS[Nothing]K': " + nothing},
      {{"--strict", "GBK"}, 1,
       "pxchem: --strict: sequence 'GBK': " + letter +
           "pxchem: --strict: 1 warning is a refusal; nothing is printed\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--params", PTX_SHIPPED_PARAMS, "annotate",
                                     "--fixed", "Carbamidomethyl", "--mgf", mgf};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.args.back());
    const ToolRun r = run_pxchem(args);
    EXPECT_EQ(r.exit_status, c.exit_status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out.empty(), c.exit_status != 0 && c.args[0] != "--pairs") << r.out;
  }
  std::remove(mgf.c_str());
  std::remove(pairs.c_str());
}

// A spectrum made from GSK's b and y ions at 1+ (y1 off by +0.001 Th), with a noise peak; a
// second spectrum; a malformed block between them, reported with its line on standard error.
class AnnotateSpectraTest : public AnnotateTest {
 protected:
  void SetUp() override {
    const auto by = ions({"GSK"});
    std::string mgf = "CHARGE=2+\nBEGIN IONS\nTITLE=gsk\nPEPMASS=160.08\n";
    char line[64];
    for (const char* name : {"b1", "b2", "y1", "y2"}) {
      std::snprintf(line, sizeof line, "%.6f %d\n",
                    by.at(name) + (std::string(name) == "y1" ? 0.001 : 0.0),
                    std::string(name) == "b1" ? 10 : 30);
      mgf += line;
    }
    mgf += "900.5 10\nEND IONS\n";                                 // lines 9, 10
    mgf += "BEGIN IONS\nTITLE=broken\n100 x\nEND IONS\n";          // line 13 is bad
    mgf += "BEGIN IONS\nTITLE=other\nCHARGE=3+\n" + std::to_string(by.at("b2")) +
           " 5\nEND IONS\n";
    mgf_ = write("spectra.mgf", mgf);
  }
  std::string mgf_;
};

TEST_F(AnnotateSpectraTest, RowsSummaryAndWarnings) {
  const ToolRun r = run({"annotate", "--mgf", mgf_, "--title", "gsk", "--tolerance", "0.01Da",
                         "GSK"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_NE(r.err.find("spectra.mgf line 13: '100 x' is not a peak"), std::string::npos)
      << r.err;
  const std::vector<std::string> lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 7u) << r.out;
  EXPECT_EQ(lines[0], "peak\tmz\tintensity\tannotation\terror_ppm");
  const char* names[] = {"b1", "b2", "y1", "y2", ""};
  for (size_t i = 0; i < 5; ++i) {
    const std::vector<std::string> f = split(lines[i + 1], '\t');
    ASSERT_EQ(f.size(), 5u) << lines[i + 1];
    EXPECT_EQ(f[0], std::to_string(i + 1));
    EXPECT_EQ(f[3], names[i]);
    if (i == 2) {
      // +0.001 Th at y1's m/z, in ppm.
      const double mz = std::strtod(f[1].c_str(), nullptr);
      EXPECT_NEAR(std::strtod(f[4].c_str(), nullptr), 0.001 / (mz - 0.001) * 1e6, 0.01);
    } else if (i < 4) {
      EXPECT_EQ(f[4], "0.00");
    } else {
      EXPECT_EQ(f[4], "");
    }
  }
  // 100 of 110 explained; both bonds covered.
  EXPECT_EQ(lines[6],
            "# explained intensity 0.9091 (4 of 5 peaks), b/y coverage 1.0000 (2 of 2 bonds)");
  // By index, the same; the default needs a choice among two spectra.
  EXPECT_EQ(run({"annotate", "--mgf", mgf_, "--index", "1", "--tolerance", "0.01Da", "GSK"}).out,
            r.out);
  const ToolRun none = run({"annotate", "--mgf", mgf_, "GSK"});
  EXPECT_EQ(none.exit_status, 2);
  EXPECT_NE(none.err.find("holds 2 spectra"), std::string::npos) << none.err;
  const ToolRun missing = run({"annotate", "--mgf", mgf_, "--title", "nope", "GSK"});
  EXPECT_EQ(missing.exit_status, 1);
  EXPECT_NE(missing.err.find("no spectrum titled 'nope'"), std::string::npos);
  const ToolRun bad = run({"annotate", "--mgf", mgf_, "--title", "gsk", "GS[Nothing]K"});
  EXPECT_EQ(bad.exit_status, 1);
  EXPECT_EQ(bad.out, "");
  // --strict: the malformed block's warning is a refusal.
  const ToolRun strict = run({"annotate", "--strict", "--mgf", mgf_, "--index", "1", "GSK"});
  EXPECT_EQ(strict.exit_status, 1);
  EXPECT_EQ(strict.out, "");
  for (const char* index : {"0", "x", "-1", "3"}) {
    SCOPED_TRACE(index);
    const ToolRun r = run({"annotate", "--mgf", mgf_, "--index", index, "GSK"});
    EXPECT_EQ(r.exit_status, std::string(index) == "3" ? 1 : 2);
    EXPECT_NE(r.err.find("--index"), std::string::npos) << r.err;
  }
  const ToolRun unreadable = run({"annotate", "--mgf", "no/such.mgf", "GSK"});
  EXPECT_EQ(unreadable.exit_status, 1);
  EXPECT_NE(unreadable.err.find("no/such.mgf"), std::string::npos);
}

TEST_F(AnnotateSpectraTest, JsonAndPairs) {
  const ToolRun r = run({"annotate", "--json", "--mgf", mgf_, "--title", "gsk", "--tolerance",
                         "0.01Da", "GSK"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const JsonValue value = parsed(r.out);
  ASSERT_EQ(value.kind, JsonValue::kArray);
  ASSERT_EQ(value.items.size(), 1u);
  const JsonValue& o = value[0];
  EXPECT_EQ(o["title"].text, "gsk");
  EXPECT_EQ(o["sequence"].text, "GSK");
  ASSERT_EQ(o["peaks"].items.size(), 5u);
  EXPECT_EQ(o["peaks"][2]["annotation"].text, "y1");
  EXPECT_EQ(o["peaks"][4]["annotation"].text, "");
  EXPECT_EQ(o["peaks"][4]["error_ppm"].items.size(), 0u);
  EXPECT_NEAR(o["explained_intensity"].number, 100.0 / 110.0, 1e-12);
  EXPECT_EQ(o["bonds_covered"].number, 2);
  // Pairs: a title and a sequence a line; with --keep-going an unknown title is reported and
  // the others annotated, exit 1.
  const std::string pairs = write("pairs.txt", "# title, sequence\ngsk\tGSK\nnope\tGAK\nother\tGSK\n");
  const ToolRun p = run({"annotate", "--mgf", mgf_, "--pairs", pairs, "--keep-going"});
  EXPECT_EQ(p.exit_status, 1);
  EXPECT_NE(p.err.find("pairs.txt line 3: no spectrum titled 'nope'"), std::string::npos) << p.err;
  const std::vector<std::string> lines = lines_of(p.out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "# spectrum 'gsk' GSK");
  size_t headings = 0;
  for (const std::string& line : lines) headings += line.rfind("# spectrum ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(headings, 2u);
  const ToolRun stop = run({"annotate", "--mgf", mgf_, "--pairs", pairs});
  EXPECT_EQ(stop.exit_status, 1);
  EXPECT_EQ(stop.out, "");
}

}  // namespace
}  // namespace ptxtest
