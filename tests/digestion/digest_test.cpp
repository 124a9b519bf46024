// Digests over the fixture chemistry: each enzyme's rule on hand-made proteins (the blocking
// residue, the ends, missed cleavages, semi-specific peptides counted by hand, the initiator
// methionine, CNBr's lactone), the rule grammar and the refusals.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "digest_fixture.h"
#include "digestion/digestion.h"
#include "peptide/peptide.h"

namespace ptxtest {
namespace {

// Digests short proteins with ptx::digest and compares the outcome with peptides, neighbours,
// lactone flags and error texts worked out by hand. Each row of the case table becomes one test:
// its columns are copied into DigestOptions, and the peptides come back as text to be compared in
// order. The tests after the table look at single fields of the peptides and at refusals, and the
// last one drives the rule parser without digesting anything. No test changes anything shared, so
// they can run in any order.
struct DigestCase {
  const char* what;
  const char* enzyme;  // a name, or a rule when it holds ':'
  const char* protein;
  int missed;
  ptx::Specificity specificity;
  bool keep_met;
  size_t min_length, max_length;
  std::vector<std::string> expected;  // START-END:SEQUENCE/MISSED
};

using S = ptx::Specificity;

// Positions of "GAKPGRAAKR": K3 before P4 (blocked for Trypsin), R6|A7, K9|R10.
const DigestCase kCases[] = {
    {"trypsin: P blocks, both ends", "Trypsin", "GAKPGRAAKR", 0, S::kFull, true, 1, 0,
     {"1-6:GAKPGR/0", "7-9:AAK/0", "10-10:R/0"}},
    {"trypsin/P cuts before P", "Trypsin/P", "GAKPGRAAKR", 0, S::kFull, true, 1, 0,
     {"1-3:GAK/0", "4-6:PGR/0", "7-9:AAK/0", "10-10:R/0"}},
    {"trypsin, two missed: KP is no site", "Trypsin", "GAKPGRAAKR", 2, S::kFull, true, 1, 0,
     {"1-6:GAKPGR/0", "1-9:GAKPGRAAK/1", "1-10:GAKPGRAAKR/2", "7-9:AAK/0", "7-10:AAKR/1",
      "10-10:R/0"}},
    {"trypsin, lengths 2 to 3", "Trypsin", "GAKPGRAAKR", 0, S::kFull, true, 2, 3, {"7-9:AAK/0"}},
    {"lys-c", "Lys-C", "GAKPGRAAKR", 0, S::kFull, true, 1, 0, {"1-9:GAKPGRAAK/0", "10-10:R/0"}},
    {"lys-c/p", "Lys-C/P", "GAKPGRAAKR", 0, S::kFull, true, 1, 0,
     {"1-3:GAK/0", "4-9:PGRAAK/0", "10-10:R/0"}},
    {"lys-n cuts before K", "Lys-N", "GAKPGRAAKR", 0, S::kFull, true, 1, 0,
     {"1-2:GA/0", "3-8:KPGRAA/0", "9-10:KR/0"}},
    {"arg-c, the last R is the end", "Arg-C", "GAKPGRAAKR", 0, S::kFull, true, 1, 0,
     {"1-6:GAKPGR/0", "7-10:AAKR/0"}},
    {"asp-n before D, not before N", "Asp-N", "AADGNDEDA", 0, S::kFull, true, 1, 0,
     {"1-2:AA/0", "3-5:DGN/0", "6-7:DE/0", "8-9:DA/0"}},
    {"glu-c after E, not before P, not after D", "Glu-C", "AEPGEAADEK", 0, S::kFull, true, 1, 0,
     {"1-5:AEPGE/0", "6-9:AADE/0", "10-10:K/0"}},
    {"chymotrypsin after F Y W, not before P, not after L", "Chymotrypsin", "AFPGYLAWK", 0,
     S::kFull, true, 1, 0, {"1-5:AFPGY/0", "6-8:LAW/0", "9-9:K/0"}},
    {"pepsin A after F and L, before P too", "Pepsin A", "AFPLGA", 0, S::kFull, true, 1, 0,
     {"1-2:AF/0", "3-4:PL/0", "5-6:GA/0"}},
    {"no cleavage", "no cleavage", "GAKPGR", 3, S::kFull, true, 1, 0, {"1-6:GAKPGR/0"}},
    {"unspecific, up to 2 residues", "unspecific", "GAK", 0, S::kFull, true, 1, 2,
     {"1-1:G/0", "1-2:GA/0", "2-2:A/0", "2-3:AK/0", "3-3:K/0"}},
    {"nonspecific trypsin counts its sites", "Trypsin", "AKG", 0, S::kNone, true, 1, 3,
     {"1-1:A/0", "1-2:AK/0", "1-3:AKG/1", "2-2:K/0", "2-3:KG/1", "3-3:G/0"}},
    // AAK and GG are the specific peptides: 2 x 3 - 1 and 2 x 2 - 1 share an end with them.
    {"semi, none missed: 8 by hand", "Trypsin", "AAKGG", 0, S::kSemi, true, 1, 0,
     {"1-1:A/0", "1-2:AA/0", "1-3:AAK/0", "2-3:AK/0", "3-3:K/0", "4-4:G/0", "4-5:GG/0",
      "5-5:G/0"}},
    {"semi, at least 2 residues", "Trypsin", "AAKGG", 0, S::kSemi, true, 2, 0,
     {"1-2:AA/0", "1-3:AAK/0", "2-3:AK/0", "4-5:GG/0"}},
    {"semi, one missed", "Trypsin", "AAKGG", 1, S::kSemi, true, 1, 0,
     {"1-1:A/0", "1-2:AA/0", "1-3:AAK/0", "1-4:AAKG/1", "1-5:AAKGG/1", "2-3:AK/0",
      "2-5:AKGG/1", "3-3:K/0", "3-5:KGG/1", "4-4:G/0", "4-5:GG/0", "5-5:G/0"}},
    {"initiator M: with and without it", "Trypsin", "MAKGG", 0, S::kFull, false, 1, 0,
     {"1-3:MAK/0", "2-3:AK/0", "4-5:GG/0"}},
    {"initiator M, one missed", "Trypsin", "MAKGG", 1, S::kFull, false, 1, 0,
     {"1-3:MAK/0", "1-5:MAKGG/1", "2-3:AK/0", "2-5:AKGG/1", "4-5:GG/0"}},
    {"initiator M kept", "Trypsin", "MAKGG", 0, S::kFull, true, 1, 0, {"1-3:MAK/0", "4-5:GG/0"}},
    {"an M inside is no initiator", "Trypsin", "AMKGG", 0, S::kFull, false, 1, 0,
     {"1-3:AMK/0", "4-5:GG/0"}},
    {"semi with the initiator M: its start is specific", "Trypsin", "MAK", 0, S::kSemi, false, 1,
     0, {"1-1:M/0", "1-2:MA/0", "1-3:MAK/0", "2-2:A/0", "2-3:AK/0", "3-3:K/0"}},
    {"a rule of two sites", "C:K:P;N:D:", "AKDAKP", 0, S::kFull, true, 1, 0,
     {"1-2:AK/0", "3-6:DAKP/0"}},
    {"a rule blocking on the N side", "N:K:P", "PKAK", 0, S::kFull, true, 1, 0,
     {"1-3:PKA/0", "4-4:K/0"}},
};

// A case is shown by what it checks.
void PrintTo(const DigestCase& c, std::ostream* os) { *os << c.what; }

// Holds no state of its own: the row arrives through GetParam(), and each test builds its
// chemistry afresh.
class DigestRules : public ::testing::TestWithParam<DigestCase> {};

TEST_P(DigestRules, GivesThePeptidesByHand) {
  const DigestCase& c = GetParam();
  const auto chemistry = fixture_chemistry();
  // Stops here on a null pointer, because the digest below dereferences it.
  ASSERT_NE(chemistry, nullptr);
  ptx::DigestOptions options;
  const std::string enzyme = c.enzyme;
  // A rule has a colon after its side, and no enzyme name in the table holds one, so "C:K:P;N:D:"
  // goes to options.rule and "Trypsin/P" to options.enzyme. In AKDAKP that rule matches twice
  // between K2 and D3, after the K and before the D, yet the row expects a single cut there: 1-2
  // and 3-6.
  if (enzyme.find(':') != std::string::npos) {
    options.use_rule = true;
    options.rule = enzyme;
  } else {
    options.enzyme = enzyme;
  }
  options.missed_cleavages = c.missed;
  options.specificity = c.specificity;
  // With false, the peptides starting at residue 2 come in addition to those starting at the M:
  // MAKGG gives both 1-3 and 2-3. With true only 1-3 remains of the two.
  options.keep_met = c.keep_met;
  options.min_length = c.min_length;
  // A maximum of 0 sets no upper limit. With 2 to 3, the tryptic peptides of GAKPGRAAKR, which are
  // 6, 3 and 1 residues long, leave only AAK.
  options.max_length = c.max_length;
  const std::vector<ptx::Protein> proteins = {protein_of(c.protein)};
  const ptx::DigestResult result = ptx::digest(*chemistry, proteins, options);
  // A refusal ends the test with the digest's own words, instead of a comparison against an empty
  // list.
  ASSERT_TRUE(result.ok) << result.error;
  // The order counts as well as the content: by start, then by end. With two missed cleavages
  // GAKPGRAAKR gives 1-6, 1-9 and 1-10 before 7-9. 1-6 has 0 missed although it holds K3, since P4
  // blocks that site, and 1-9 has 1 for passing R6.
  EXPECT_EQ(peptide_texts(proteins, result.peptides), c.expected);
}

// The index in front keeps the names distinct even if two rows had the same description. Other
// characters become '_' because googletest takes only letters, digits and underscores: the first
// row is "0_trypsin__P_blocks__both_ends".
INSTANTIATE_TEST_SUITE_P(Cases, DigestRules, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DigestCase>& info) {
                           std::string name = std::to_string(info.index) + "_";
                           for (const char c : std::string(info.param.what)) {
                             // The cast matters where char is signed: std::isalnum is undefined
                             // for negative values other than EOF.
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

// The residues beside a peptide ('-' at an end), and masses that are the peptide module's own
// for the same letters, to the bit.
TEST(Digest, NeighboursAndMasses) {
  const auto chemistry = fixture_chemistry();
  const std::vector<ptx::Protein> proteins = {protein_of("GAKPGRAAKR", "X"),
                                              protein_of("MCCK", "Y")};
  // The enzyme and keep_met stay at their defaults. The expected string shows what these do here:
  // cuts after K and R but not before P, and a second peptide of MCCK that starts after its M.
  ptx::DigestOptions options;
  options.missed_cleavages = 1;
  const ptx::DigestResult result = ptx::digest(*chemistry, proteins, options);
  ASSERT_TRUE(result.ok);
  std::string beside;
  for (const ptx::DigestPeptide& p : result.peptides) {
    // The first character is made a string because adding two chars would give an integer sum.
    beside += std::string(1, p.before) + p.after + " ";
    // p.protein is the index into the vector that was digested, so the same vector must be used to
    // read the letters back.
    const std::string letters = ptx::peptide_sequence(proteins[p.protein], p);
    double mass = 0.0;
    ASSERT_TRUE(peptide_mass(*chemistry, letters.data(), letters.size(), false, &mass).ok());
    EXPECT_EQ(p.mass, mass) << letters;
  }
  // The first five pairs belong to GAKPGRAAKR: 1-6, 1-9, 7-9, 7-10 and 10-10. The last two belong
  // to MCCK, whole and then from residue 2, where the M is the residue before.
  EXPECT_EQ(beside, "-A -R RR R- K- -- M- ");
}

// Mass bounds take the peptides whose mass lies within them, ends included.
TEST(Digest, MassBounds) {
  const auto chemistry = fixture_chemistry();
  const std::vector<ptx::Protein> proteins = {protein_of("GAKPGRAAKR")};
  ptx::DigestOptions options;
  const ptx::DigestResult all = ptx::digest(*chemistry, proteins, options);
  // The count guards the index 1 used below; the three peptides are GAKPGR, AAK and R.
  ASSERT_EQ(all.peptides.size(), 3u);
  // Both bounds are set to the very mass the first digest reported. AAK passes only if each end is
  // inclusive and the second digest computes the same double, while GAKPGR is too heavy and R too
  // light.
  options.min_mass = all.peptides[1].mass;  // AAK
  options.max_mass = all.peptides[1].mass;
  const ptx::DigestResult one = ptx::digest(*chemistry, proteins, options);
  EXPECT_EQ(peptide_texts(proteins, one.peptides), std::vector<std::string>{"7-9:AAK/0"});
}

// CNBr weighs the M at each cut as the configuration's 'o', an M at the protein's end or inside
// a missed site as M; over a chemistry without 'o' the digest is refused.
TEST(Digest, CnbrLactone) {
  ptx::Selection selection;
  // CNBr is named twice for two purposes: here it makes the chemistry able to weigh 'o', and in
  // the digest options it chooses where to cut.
  selection.enzyme = "CNBr";
  const auto chemistry = fixture_chemistry(selection);
  const std::vector<ptx::Protein> proteins = {protein_of("AMKMGGM")};
  ptx::DigestOptions options;
  options.enzyme = "CNBr";
  options.missed_cleavages = 1;
  const ptx::DigestResult result = ptx::digest(*chemistry, proteins, options);
  ASSERT_TRUE(result.ok) << result.error;
  // The cuts fall after M2 and M4, and M7 is the protein's end. In 1-4 the missed M2 stays M while
  // M4, where the peptide was cut, becomes 'o', giving AMKo. 5-7 ends with the protein and keeps
  // its M.
  EXPECT_EQ(peptide_texts(proteins, result.peptides),
            (std::vector<std::string>{"1-2:Ao/0", "1-4:AMKo/1", "3-4:Ko/0", "3-7:KMGGM/1",
                                      "5-7:GGM/0"}));
  double mass = 0.0;
  ASSERT_TRUE(peptide_mass(*chemistry, "AMKo", 4, false, &mass).ok());
  EXPECT_EQ(result.peptides[1].mass, mass);
  EXPECT_TRUE(result.peptides[1].lactone);
  EXPECT_FALSE(result.peptides[4].lactone);

  // Proteins and options are the same as above; only the chemistry differs, built without the CNBr
  // selection. The refusal therefore comes from the digest and not from building the chemistry.
  const ptx::DigestResult without = ptx::digest(*fixture_chemistry(), proteins, options);
  EXPECT_FALSE(without.ok);
  EXPECT_EQ(without.error,
            "CNBr weighs the M at each cut as the homoserine lactone 'o', which this chemistry "
            "lacks: build it with the enzyme setting CNBr (and an aa 'o' in the configuration)");
}

// What the digest refuses, each in its words.
TEST(Digest, Refusals) {
  const auto chemistry = fixture_chemistry();
  const std::vector<ptx::Protein> proteins = {protein_of("GAKPGR")};
  // Options that differ from the defaults only in what is to be refused, with the exact error
  // expected.
  struct Refusal {
    ptx::DigestOptions options;
    const char* message;
  };
  std::vector<Refusal> cases(6);
  cases[0].options.enzyme = "bogus";
  cases[0].message =
      "no enzyme 'bogus'; the enzymes are Trypsin, Trypsin/P, Lys-C, Lys-C/P, Lys-N, Arg-C, "
      "Asp-N, Glu-C, Chymotrypsin, CNBr, 'Pepsin A', 'no cleavage', unspecific";
  cases[1].options.enzyme = "trypsin";  // names are compared exactly
  cases[1].message =
      "no enzyme 'trypsin'; the enzymes are Trypsin, Trypsin/P, Lys-C, Lys-C/P, Lys-N, Arg-C, "
      "Asp-N, Glu-C, Chymotrypsin, CNBr, 'Pepsin A', 'no cleavage', unspecific";
  cases[2].options.use_rule = true;
  cases[2].options.rule = "C:kr:P";
  // The position in this message counts from 1, whereas RuleResult::offset counts from 0: the 'k'
  // is at offset 2.
  cases[2].message = "rule 'C:kr:P': at position 3: 'k' is not an upper-case residue letter or '*'";
  // The maximum length is left at its default, which sets no limit.
  cases[3].options.specificity = ptx::Specificity::kNone;
  cases[3].message = "a nonspecific digest needs a maximum length";
  cases[4].options.enzyme = "unspecific";
  cases[4].message = "the enzyme 'unspecific' cuts everywhere: it needs a maximum length";
  cases[5].options.min_length = 5;
  cases[5].options.max_length = 4;
  cases[5].message = "the maximum length 4 is below the minimum length 5";
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.message);
    const ptx::DigestResult result = ptx::digest(*chemistry, proteins, c.options);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, c.message);
    EXPECT_TRUE(result.peptides.empty());
  }
  // A letter the chemistry does not weigh (a protein not read through the FASTA reader).
  const ptx::DigestResult bad = ptx::digest(*chemistry, {protein_of("GAXK", "Q9")}, {});
  // The residue is counted from 1, and the accession tells which protein of the list is at fault.
  EXPECT_EQ(bad.error, "protein 'Q9': residue 3 'X' is not one of the twenty residues");
}

// The grammar: each fault at its place, and every enzyme's rule read back as written.
TEST(CleavageRule, Grammar) {
  // Offsets count from 0 and may equal the length of the text when something is lacking at its
  // end: "C:K" fails at 3. For "C:K*:" the offset is 2, the start of the field, not the '*' itself
  // at 3.
  const struct {
    const char* text;
    size_t offset;
    const char* message;
  } kFaults[] = {
      {"X:K:P", 0, "a site starts with its side, C (cut after) or N (cut before), not 'X'"},
      {"C:K", 3, "a site is SIDE:CLEAVE:BLOCK; expected ':' after the residues cut at"},
      {"CK:P", 1, "a site is SIDE:CLEAVE:BLOCK; expected ':' after the side"},
      {"C::P", 2, "a site needs the residues it cuts at (or '*' for every residue)"},
      {"C:K:p", 4, "'p' is not an upper-case residue letter"},
      {"C:K*:", 2, "'*' stands for every residue: it takes no letters beside it"},
      {"C:KR:P;", 7, "a ';' must be followed by another site"},
      {"C:KR:P:Q", 6, "a site has three fields, SIDE:CLEAVE:BLOCK"},
  };
  for (const auto& f : kFaults) {
    SCOPED_TRACE(f.text);
    const ptx::RuleResult read = ptx::parse_cleavage_rule(f.text);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.offset, f.offset);
    EXPECT_EQ(read.message, f.message);
  }
  for (const ptx::Enzyme& enzyme : ptx::enzymes()) {
    SCOPED_TRACE(enzyme.name);
    const ptx::RuleResult read = ptx::parse_cleavage_rule(enzyme.rule);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(ptx::rule_text(read.rule), enzyme.rule);
    // Compares addresses, so the lookup must return the entry of the same table that enzymes()
    // gives. The loop variable has to stay a reference, since a copy would have another address.
    EXPECT_EQ(ptx::find_enzyme(enzyme.name), &enzyme);
  }
  EXPECT_TRUE(ptx::parse_cleavage_rule("").rule.sites.empty());
  const ptx::RuleResult two = ptx::parse_cleavage_rule("C:KR:P;N:D:");
  // The size is asserted first because the lines below index the second site.
  ASSERT_EQ(two.rule.sites.size(), 2u);
  EXPECT_EQ(two.rule.sites[1].side, 'N');
  EXPECT_EQ(two.rule.sites[1].cleave, "D");
  EXPECT_EQ(two.rule.sites[1].block, "");
}

}  // namespace
}  // namespace ptxtest
