// pxchem digest, candidates and pi as users run them: their rows, their refusals in their words,
// and the FASTA problems as warnings (refusals under --strict).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "digestion/digestion.h"
#include "json_value.h"
#include "run_tool.h"
#include "support/config_fixture.h"
#include "tool_fixture.h"

namespace ptxtest {
namespace {

// Each test runs pxchem with a fixture configuration and compares its exit status, rows and
// messages with fixed text or with what another pxchem command prints. Masses and m/z values are
// not written into the tests: the peptide command weighs the same letters, and digest or
// candidates has to agree with it. Standard output and standard error are checked apart, because a
// FASTA problem leaves a run successful with warnings, while a refusal prints no rows. The larger
// FASTA inputs are read from the directory the macro PTX_DIGEST_DATA names; short ones are written
// in the tests.
const std::string kData = PTX_DIGEST_DATA;

// Holds one configuration for the whole of a test, so a mass printed by one command can be
// compared with another command's as exact text.
class DigestCommandsTest : public ::testing::Test {
 protected:
  DigestCommandsTest() : config_(config_with()) {}
  // Puts --params and the fixture's directory before the given arguments, so a test lists just the
  // command and its own options. The arguments are taken by value: the insertion leaves the
  // caller's list, such as a row of a case table, unchanged.
  ToolRun run(std::vector<std::string> args, const std::string& input = "") const {
    args.insert(args.begin(), {"--params", config_.path()});
    return run_pxchem(args, input);
  }
  ConfigDir config_;
};

// Text without a line end comes back whole, since find then gives npos; empty text gives an empty
// string, so a silent run fails a comparison instead of throwing.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// With no enzyme named, the cut falls after K and R. The lower-case 'gak' is reported as GAK.
TEST_F(DigestCommandsTest, DigestRows) {
  const ToolRun r = run({"digest", "--missed", "1", "MAKGGR", "gak"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> lines = lines_of(r.out);
  // The header and six rows. The exact count has to hold before the loop, which uses the line
  // number to index the six entries of kRows.
  ASSERT_EQ(lines.size(), 7u) << r.out;
  EXPECT_EQ(lines[0], "protein\tstart\tend\tmissed\tbefore\tsequence\tafter\tmass");
  // Positions count from 1 and include both ends; '-' stands where the protein has no neighbour.
  // MAKGGR is cut after K at 3, so 1-6 spans one missed site, while the R that ends the protein
  // counts as none. The rows starting at 2 are the same peptides without the leading M, which then
  // shows as the residue before. Numbering starts again at 1 for the second protein.
  const char* kRows[] = {"1\t1\t3\t0\t-\tMAK\tG", "1\t1\t6\t1\t-\tMAKGGR\t-",
                         "1\t2\t3\t0\tM\tAK\tG",  "1\t2\t6\t1\tM\tAKGGR\t-",
                         "1\t4\t6\t0\tK\tGGR\t-", "2\t1\t3\t0\t-\tGAK\t-"};
  for (size_t i = 1; i < lines.size(); ++i) {
    // Cuts off the last column, the mass, which is compared separately below.
    EXPECT_EQ(lines[i].substr(0, lines[i].rfind('\t')), kRows[i - 1]);
  }
  // The mass is the peptide command's for the same letters.
  const ToolRun mass = run({"peptide", "GAK"});
  EXPECT_EQ(lines[6].substr(lines[6].rfind('\t') + 1) + "\n", mass.out);

  // Lys-N cuts before K: AAKAA gives AA and KAA, the second starting at 3 with A before it.
  const ToolRun json = run({"digest", "--json", "--enzyme", "Lys-N", "AAKAA"});
  JsonValue value;
  std::string error;
  ASSERT_TRUE(parse_json(json.out, &value, &error)) << error;
  ASSERT_EQ(value.items.size(), 2u);
  EXPECT_EQ(value[1]["sequence"].text, "KAA");
  EXPECT_EQ(value[1]["before"].text, "A");
  EXPECT_EQ(value[1]["start"].number, 3);
}

// CNBr over the setting CNBr: the lactone 'o' in the sequence, weighed as peptide weighs it.
TEST_F(DigestCommandsTest, CnbrLactone) {
  const ToolRun r = run({"digest", "--tsv", "--enzyme", "CNBr", "AMGG"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const std::vector<std::string> lines = lines_of(r.out);
  // The header, then Ao and GG: the cut falls after M, and that M is the residue written as 'o'.
  ASSERT_EQ(lines.size(), 3u);
  const std::vector<std::string> f = split(lines[1], '\t');
  EXPECT_EQ(f[5], "Ao");
  // The peptide command is given the same enzyme, so both commands weigh 'o' under the same
  // setting. Columns 5 and 7 are the sequence and the mass.
  const ToolRun mass = run({"peptide", "--enzyme", "CNBr", "Ao"});
  EXPECT_EQ(f[7] + "\n", mass.out);
}

// The FASTA file's problems are warnings naming the file, protein and place, and the protein
// is left out; under --strict they refuse the whole.
TEST_F(DigestCommandsTest, FastaProblems) {
  const std::string path = kData + "/bad_proteins.fasta";
  const ToolRun r = run({"digest", "--fasta", path});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const std::vector<std::string> warnings = lines_of(r.err);
  ASSERT_EQ(warnings.size(), 12u);
  EXPECT_EQ(warnings[1], "pxchem: warning: " + path +
                             ": protein 'B1' (line 2): residue 3 (line 3) is 'B': B stands for D "
                             "or N and is not weighed as D: protein left out");
  // The header and two peptides, from the proteins that were not left out.
  EXPECT_EQ(lines_of(r.out).size(), 3u);
  const ToolRun strict = run({"digest", "--strict", "--fasta", path});
  EXPECT_EQ(strict.exit_status, 1);
  EXPECT_EQ(strict.out, "");
  EXPECT_EQ(first_line(strict.err), "pxchem: --strict: " + path +
                                        ": line 1: a sequence before the first '>' header "
                                        "belongs to no protein: left out");
  // Reading .gz depends on how the library was built, so the comparison runs only where it is
  // supported. Both forms of the file must give identical rows.
  if (ptx::fasta_reads_gzip()) {
    const ToolRun plain = run({"digest", "--fasta", kData + "/odd_headers.fasta"});
    const ToolRun gz = run({"digest", "--fasta", kData + "/odd_headers.fasta.gz"});
    EXPECT_EQ(gz.exit_status, 0) << gz.err;
    EXPECT_EQ(gz.out, plain.out);
    EXPECT_NE(plain.out.find("\nP12345\t"), std::string::npos);
  }
}

// Each refusal with its words: the exit status and the first line on standard error.
TEST_F(DigestCommandsTest, Refusals) {
  const std::string kEnzymes =
      "NAME is one of Trypsin, Trypsin/P, Lys-C, Lys-C/P, Lys-N, Arg-C, Asp-N, Glu-C, "
      "Chymotrypsin, CNBr, 'Pepsin A', 'no cleavage', unspecific";
  // Status 2 marks a command line that is wrong in itself, status 1 a fault found in the data: a
  // sequence, a file or a line of input. The message must match the whole first line, so a changed
  // enzyme list or hint shows up here.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string message;
  } kCases[] = {
      {{"digest", "--enzyme", "bogus", "PEPK"}, 2,
       "pxchem: --enzyme 'bogus' is not an enzyme: " + kEnzymes},
      {{"digest", "--enzyme", "cnbr", "PEPK"}, 2,
       "pxchem: --enzyme 'cnbr' is not an enzyme (did you mean 'CNBr'? names are compared "
       "exactly): " + kEnzymes},
      // Every command with a selection refuses it.
      {{"residues", "--enzyme", "bogus"}, 2, "pxchem: --enzyme 'bogus' is not an enzyme: " + kEnzymes},
      {{"digest", "--rule", "C:kr:", "PEPK"}, 2,
       "pxchem: --rule 'C:kr:': at position 3: 'k' is not an upper-case residue letter or '*' "
       "(RULE is SIDE:CLEAVE:BLOCK, several joined by ';': C:KR:P is Trypsin)"},
      {{"digest", "--rule", "C:K:", "--enzyme", "Trypsin", "PEPK"}, 2,
       "pxchem: --enzyme and --rule both name the cleavage: give one"},
      {{"digest", "--semi", "--nonspecific", "PEPK"}, 2,
       "pxchem: --semi and --nonspecific are two specificities: give one"},
      {{"digest", "--nonspecific", "PEPK"}, 2,
       "pxchem: --nonspecific gives every peptide of a protein: it needs --max-length"},
      {{"digest", "--enzyme", "unspecific", "PEPK"}, 2,
       "pxchem: the enzyme 'unspecific' gives every peptide of a protein: it needs --max-length"},
      {{"digest", "--missed", "-1", "PEPK"}, 2,
       "pxchem: --missed needs a whole number of 0 or more, not '-1'"},
      {{"digest", "--min-length", "5", "--max-length", "4", "PEPK"}, 2,
       "pxchem: --max-length 4 is below --min-length 5"},
      {{"digest", "--max-mass", "x", "PEPK"}, 2,
       "pxchem: --max-mass needs a mass in Da of 0 or more, not 'x'"},
      {{"digest"}, 2, "pxchem: digest needs a sequence or --fasta PATH"},
      {{"digest", "--fasta", "x.fasta", "PEPK"}, 2,
       "pxchem: digest takes sequences or --fasta, not both"},
      {{"digest", "PEPBK"}, 1,
       "pxchem: sequence 'PEPBK': residue 4 is 'B': B stands for D or N and is not weighed as D"},
      {{"digest", "--fasta", "no_such.fasta"}, 1,
       "pxchem: no_such.fasta: cannot be opened: No such file or directory"},
      {{"candidates", "--mz", "500", "PEPK"}, 2,
       "pxchem: candidates takes its proteins from --fasta, not 'PEPK'"},
      {{"candidates", "--fasta", kData + "/odd_headers.fasta"}, 2,
       "pxchem: candidates needs an observed m/z: --mz MZ --charge Z, or --file PATH"},
      {{"candidates", "--fasta", kData + "/odd_headers.fasta", "--mz", "500"}, 2,
       "pxchem: --mz needs --charge Z"},
      {{"candidates", "--fasta", kData + "/odd_headers.fasta", "--mz", "x", "--charge", "2"}, 2,
       "pxchem: --mz needs an m/z above 0, not 'x'"},
      {{"candidates", "--fasta", kData + "/odd_headers.fasta", "--mz", "500", "--charge", "1-2"},
       2, "pxchem: --charge takes one charge here, not '1-2'"},
      {{"candidates", "--fasta", kData + "/odd_headers.fasta", "--mz", "500", "--charge", "2",
        "--tolerance", "10"},
       2, "pxchem: --tolerance '10': a tolerance needs its unit, ppm or Da (10ppm, 0.02Da)"},
      {{"candidates", "--fasta", "-", "--file", "-"}, 1,
       "pxchem: line 1: a line is 'MZ CHARGE', not '500'"},
      {{"pi", "[Acetyl]-GG-[Amidated]"}, 1,
       "pxchem: sequence '[Acetyl]-GG-[Amidated]': has no isoelectric point: it has no "
       "ionisable group under the configuration's pK values, so its charge keeps its sign at "
       "every pH"},
      {{"pi", "--ph", "15", "AD"}, 2, "pxchem: --ph needs a pH from 0 to 14, not '15'"},
  };
  for (const auto& c : kCases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    // Every case gets the same standard input, but only the candidates case with '-' for both
    // files names it; there '500' is refused as a query line that lacks its charge.
    const ToolRun r = run(c.args, "500\n");
    EXPECT_EQ(r.exit_status, c.status) << r.err;
    EXPECT_EQ(first_line(r.err), c.message);
    EXPECT_EQ(r.out, "");
  }
}

// A query's candidates: the peptide whose m/z lies within the tolerance, from --mz or --file,
// shared peptides listing their proteins.
TEST_F(DigestCommandsTest, Candidates) {
  // Cut after K, both proteins give AAK: GGK and AAK from P1, AAK and GEPR from P2. One row must
  // therefore name both.
  const std::string fasta = ">sp|P1|ONE\nGGKAAK\n>sp|P2|TWO\nAAKGEPR\n";
  const ToolRun weighed = run({"peptide", "--charge", "2", "AAK"});
  // Drops the line end, so that the printed m/z can be passed as an argument.
  const std::string mz = weighed.out.substr(0, weighed.out.size() - 1);
  const ToolRun r = run({"candidates", "--fasta", "/dev/stdin", "--mz", mz, "--charge", "2"}, fasta);
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const std::vector<std::string> lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 2u) << r.out;
  EXPECT_EQ(lines[0], "query\tmz\tcharge\tsequence\tprotein\tmass\terror_ppm");
  const std::vector<std::string> f = split(lines[1], '\t');
  ASSERT_EQ(f.size(), 7u);
  EXPECT_EQ(f[0], "1");
  EXPECT_EQ(f[3], "AAK");
  EXPECT_EQ(f[4], "P1;P2");
  EXPECT_LT(std::fabs(std::stod(f[6])), 1e-3);  // the m/z as printed, to 10 decimals

  // From a file, with a variable modification: M[Oxidation] in the bracket notation.
  const std::string oxidised = ">Q1\nMAK\n";
  const ToolRun ox = run({"peptide", "--charge", "1", "M[Oxidation]AK"});
  // The comment line and the empty line must be skipped: only the middle line, an m/z and its
  // charge, is a query.
  const std::string queries = "# m/z charge\n" + ox.out.substr(0, ox.out.size() - 1) + " 1\n\n";
  const std::string query_file = config_.path() + "/queries.txt";
  const std::string protein_file = config_.path() + "/p.fasta";
  FILE* q = std::fopen(query_file.c_str(), "w");
  std::fputs(queries.c_str(), q);
  // Closing writes out the buffered text, so it has to come before pxchem reads the file.
  std::fclose(q);
  FILE* p = std::fopen(protein_file.c_str(), "w");
  std::fputs(oxidised.c_str(), p);
  std::fclose(p);
  const ToolRun file = run({"candidates", "--fasta", protein_file, "--file", query_file,
                            "--variable", "Oxidation", "--mode", "variable", "--tsv"});
  ASSERT_EQ(file.exit_status, 0) << file.err;
  const std::vector<std::string> rows = lines_of(file.out);
  ASSERT_EQ(rows.size(), 2u) << file.out;
  EXPECT_EQ(split(rows[1], '\t')[3], "M[Oxidation]AK");
  // None allowed: nothing within the tolerance.
  const ToolRun none = run({"candidates", "--fasta", protein_file, "--file", query_file,
                            "--variable", "Oxidation", "--mode", "variable", "--max-mods", "0"});
  EXPECT_EQ(lines_of(none.out).size(), 1u);
}

// pI to 0.001 from the fixture's pK values (A's N-terminus 9.87, D's side chain 3.9), and the
// net charge at a pH.
TEST_F(DigestCommandsTest, IsoelectricPoint) {
  // One basic and one acidic group balance midway between their pK values: (9.87 + 3.9) / 2 =
  // 6.885.
  const ToolRun r = run({"pi", "AD", "AD"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out, "6.885\n6.885\n");
  // At pH 7, just above the pI, the N-terminus carries 1 / (1 + 10^(7 - 9.87)) = 0.998653 and the
  // side chain -1 / (1 + 10^(3.9 - 7)) = -0.999206, which leaves about -0.000553.
  const ToolRun charge = run({"pi", "--ph", "7", "--tsv", "AD"});
  EXPECT_EQ(charge.out, "sequence\tcharge\nAD\t-0.0005534479\n");
}

}  // namespace
}  // namespace ptxtest
