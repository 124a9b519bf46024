// FASTA reading: odd headers, a gzip copy of several members, truncated and damaged copies, each
// bad letter and every other problem with its protein and place, skipped or refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "digestion/digestion.h"

namespace ptxtest {
namespace {

const std::string kData = PTX_DIGEST_DATA;

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file in the working directory, removed when the object ends.
class TempFile {
 public:
  explicit TempFile(const std::string& bytes)
      : path_("fasta_test_" + std::to_string(::getpid()) + "_" + std::to_string(++count_)) {
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  static int count_;
  std::string path_;
};
int TempFile::count_ = 0;

struct Expected {
  const char* accession;
  const char* description;
  const char* sequence;
  size_t line;
};

void expect_odd_headers(const ptx::FastaResult& read) {
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_TRUE(read.problems.empty());
  const Expected kProteins[] = {
      {"P12345", "Serum albumin OS=Homo sapiens", "MKWVTFISLLLL", 1},
      {"A0A024", "", "AAKR", 5},  // the final '*' dropped
      {"plain_acc", "a plain header", "GGKPR", 7},
      {"gi|123|ref|NP_1|", "", "MAA", 9},
  };
  ASSERT_EQ(read.proteins.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(kProteins[i].accession);
    EXPECT_EQ(read.proteins[i].accession, kProteins[i].accession);
    EXPECT_EQ(read.proteins[i].description, kProteins[i].description);
    EXPECT_EQ(read.proteins[i].sequence, kProteins[i].sequence);
    EXPECT_EQ(read.proteins[i].line, kProteins[i].line);
  }
}

// UniProt and plain headers, CRLF line ends, lower case, spaces and blank lines.
TEST(Fasta, OddHeaders) {
  expect_odd_headers(ptx::read_fasta(kData + "/odd_headers.fasta", ptx::FastaPolicy::kRefuse));
}

// The gzip copy (two members) reads as the plain file; a copy cut short, or followed by bytes
// that are no member, is an error and gives no protein.
TEST(Fasta, Gzip) {
  const std::string gz = kData + "/odd_headers.fasta.gz";
  const ptx::FastaResult read = ptx::read_fasta(gz, ptx::FastaPolicy::kRefuse);
  if (!ptx::fasta_reads_gzip()) {
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error, gz +
                              ": is gzip-compressed, and this build of the library reads plain "
                              "FASTA only (it was built without zlib): decompress it first "
                              "(gunzip -k)");
    return;
  }
  expect_odd_headers(read);
  const std::string bytes = file_bytes(gz);
  const struct {
    std::string bytes;
    const char* error;
  } kDamaged[] = {
      {bytes.substr(0, 40), "truncated: the gzip data ends inside member 1"},
      {bytes.substr(0, bytes.size() - 4), "truncated: the gzip data ends inside member 2"},
      {bytes + "garbage", "bytes after gzip member 2 are no gzip member"},
  };
  for (const auto& d : kDamaged) {
    SCOPED_TRACE(d.error);
    const TempFile file(d.bytes);
    const ptx::FastaResult damaged = ptx::read_fasta(file.path(), ptx::FastaPolicy::kSkip);
    EXPECT_FALSE(damaged.ok);
    EXPECT_EQ(damaged.error, file.path() + ": " + d.error);
    EXPECT_TRUE(damaged.proteins.empty());
  }
  // Zero bytes of padding after the last member are no fault.
  const TempFile padded(bytes + std::string(16, '\0'));
  expect_odd_headers(ptx::read_fasta(padded.path(), ptx::FastaPolicy::kRefuse));
}

// Each problem with its protein and place, in file order; the proteins without one are read.
// Refused, the first problem is the error and no protein is given.
TEST(Fasta, Problems) {
  const std::string path = kData + "/bad_proteins.fasta";
  const ptx::FastaResult read = ptx::read_fasta(path, ptx::FastaPolicy::kSkip);
  ASSERT_TRUE(read.ok);
  using K = ptx::FastaProblemKind;
  const struct {
    K kind;
    const char* message;
  } kProblems[] = {
      {K::kTextBeforeHeader, "line 1: a sequence before the first '>' header belongs to no protein"},
      {K::kBadLetter, "protein 'B1' (line 2): residue 3 (line 3) is 'B': B stands for D or N and "
                      "is not weighed as D"},
      {K::kBadLetter, "protein 'Z1' (line 4): residue 2 (line 5) is 'Z': Z stands for E or Q and "
                      "is not weighed as E"},
      {K::kBadLetter, "protein 'X1' (line 6): residue 1 (line 7) is 'X': X stands for any residue "
                      "and is not weighed as L"},
      {K::kBadLetter, "protein 'J1' (line 8): residue 2 (line 9) is 'J': J stands for I or L and "
                      "is not weighed as L"},
      {K::kBadLetter, "protein 'U1' (line 10): residue 2 (line 11) is 'U': U (selenocysteine) is "
                      "not a residue of the table"},
      {K::kBadLetter, "protein 'O1' (line 12): residue 1 (line 13) is 'O': O (pyrrolysine) is not "
                      "a residue of the table"},
      {K::kBadLetter, "protein 'STAR1' (line 14): residue 3 (line 15) is '*': '*' (a stop) stands "
                      "only at the end of a sequence"},
      {K::kBadLetter, "protein 'DIGIT1' (line 16): residue 2 (line 17) is '1': it is not a residue "
                      "letter"},
      {K::kEmptyHeader, "line 18: an empty header ('>' alone)"},
      {K::kEmptySequence, "protein 'EMPTY1' (line 20): no residues"},
      {K::kDuplicateAccession, "protein 'DUP1' (line 23): the accession of a protein before it"},
  };
  ASSERT_EQ(read.problems.size(), std::size(kProblems));
  for (size_t i = 0; i < read.problems.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read.problems[i].kind, kProblems[i].kind);
    EXPECT_EQ(read.problems[i].message, kProblems[i].message);
  }
  EXPECT_EQ(read.problems[1].position, 3u);
  EXPECT_EQ(read.problems[1].letter, 'B');
  ASSERT_EQ(read.proteins.size(), 2u);
  EXPECT_EQ(read.proteins[0].accession, "DUP1");
  EXPECT_EQ(read.proteins[0].sequence, "AAK");
  EXPECT_EQ(read.proteins[1].sequence, "PEPTIDEK");

  const ptx::FastaResult refused = ptx::read_fasta(path, ptx::FastaPolicy::kRefuse);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error, path + ": " + kProblems[0].message);
  EXPECT_TRUE(refused.proteins.empty());
  ASSERT_EQ(refused.problems.size(), 1u);

  // Several bad letters in one protein: the first, and how many more.
  const std::string many = ">M1\nAXBZ\n";
  const ptx::FastaResult more = ptx::parse_fasta(many.data(), many.size(), ptx::FastaPolicy::kSkip);
  ASSERT_EQ(more.problems.size(), 1u);
  EXPECT_EQ(more.problems[0].message,
            "protein 'M1' (line 1): residue 2 (line 2) is 'X': X stands for any residue and is "
            "not weighed as L (and 2 more such residues)");
}

// Duplicate accessions among thousands of proteins (past every growth of the reader's index of
// them): each repeat is found and left out, the first kept; an accession that differs by a
// letter or by its length is no repeat; a protein left out for a bad letter does not claim its
// accession. Sequences of many lines are read whole.
TEST(Fasta, DuplicatesAmongManyProteins) {
  std::string text, expected_problems;
  std::vector<std::string> kept;
  size_t line = 0;
  auto add = [&](const std::string& accession, const std::string& sequence) {
    text += ">sp|" + accession + "|NAME_" + accession + " protein\n";
    ++line;
    for (size_t i = 0; i < sequence.size(); i += 7) {
      text += sequence.substr(i, 7) + "\n";
      ++line;
    }
  };
  add("BAD", "PEPXIDE");  // left out: X
  expected_problems += "protein 'BAD' (line 1): residue 4 (line 2) is 'X': X stands for any "
                       "residue and is not weighed as L\n";
  for (int i = 0; i < 5000; ++i) {
    const std::string accession = "Q" + std::to_string(i);
    const std::string sequence(1 + i % 40, "ACDEFGHIKLMNPQRSTVWY"[i % 20]);
    add(accession, sequence);
    kept.push_back(accession + ":" + sequence);
    if (i % 997 == 3) {
      const size_t header = line + 1;
      add("Q" + std::to_string(i / 2), "KK");
      expected_problems += "protein 'Q" + std::to_string(i / 2) + "' (line " +
                           std::to_string(header) + "): the accession of a protein before it\n";
    }
  }
  for (int i = 0; i < 5000; ++i) {  // each found after every growth
    const size_t header = line + 1;
    add("Q" + std::to_string(i), "KK");
    expected_problems += "protein 'Q" + std::to_string(i) + "' (line " + std::to_string(header) +
                         "): the accession of a protein before it\n";
  }
  add("BAD", "AAK");  // no repeat: the first BAD was left out
  kept.push_back("BAD:AAK");
  add("Q10x", "GG");
  kept.push_back("Q10x:GG");
  const ptx::FastaResult read = ptx::parse_fasta(text.data(), text.size(), ptx::FastaPolicy::kSkip);
  ASSERT_TRUE(read.ok);
  std::string problems;
  for (const ptx::FastaProblem& problem : read.problems) problems += problem.message + "\n";
  EXPECT_EQ(problems, expected_problems);
  std::vector<std::string> proteins;
  for (const ptx::Protein& protein : read.proteins) {
    proteins.push_back(protein.accession + ":" + protein.sequence);
  }
  EXPECT_EQ(proteins, kept);
}

TEST(Fasta, FilesThatCannotBeRead) {
  const ptx::FastaResult missing = ptx::read_fasta("no_such.fasta", ptx::FastaPolicy::kSkip);
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.error, "no_such.fasta: cannot be opened: No such file or directory");
  const ptx::FastaResult directory = ptx::read_fasta(kData, ptx::FastaPolicy::kSkip);
  EXPECT_EQ(directory.error, kData + ": is a directory, not a FASTA file");
}

// A sequence given as text is checked as a FASTA sequence is.
TEST(Fasta, SequenceText) {
  std::string sequence;
  ptx::FastaProblem problem;
  ASSERT_TRUE(ptx::read_protein_sequence("pep tide k*", &sequence, &problem));
  EXPECT_EQ(sequence, "PEPTIDEK");
  EXPECT_FALSE(ptx::read_protein_sequence("PEPB", &sequence, &problem));
  EXPECT_EQ(problem.message, "residue 4 is 'B': B stands for D or N and is not weighed as D");
  EXPECT_FALSE(ptx::read_protein_sequence("", &sequence, &problem));
  EXPECT_EQ(problem.message, "no residues");
  EXPECT_FALSE(ptx::read_protein_sequence("AA\n>B", &sequence, &problem));
  EXPECT_EQ(problem.kind, ptx::FastaProblemKind::kBadLetter);
}

}  // namespace
}  // namespace ptxtest
