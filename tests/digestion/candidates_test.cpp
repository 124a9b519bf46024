// The candidate index against a brute-force scan of the same digest: every modified form of at
// most two variable modifications weighed through the bracket notation, each query's candidates
// found by looking at all of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "digest_fixture.h"
#include "digestion/digestion.h"
#include "peptide/peptide.h"

namespace ptxtest {
namespace {

// One expected index entry: a distinct peptide in one modified state. The proteins are indices
// into the test's protein list, ascending and without repeats because they are copied from a set.
struct Form {
  std::string sequence;  // bracket notation
  double mass;
  std::vector<uint32_t> proteins;
};

// Every form of every distinct peptide, by brute force: each set of at most max_mods places,
// each place with each variable modification of its residue.
std::vector<Form> brute_forms(const ptx::Chemistry& chemistry,
                              const std::vector<ptx::Protein>& proteins,
                              const ptx::DigestOptions& options, int max_mods) {
  // The peptides come from the library's own digest, so the comparison tests how the index
  // combines, weighs and searches them, not where proteins are cut.
  const ptx::DigestResult digest = ptx::digest(chemistry, proteins, options);
  EXPECT_TRUE(digest.ok) << digest.error;
  std::map<std::string, std::set<uint32_t>> distinct;
  for (const ptx::DigestPeptide& p : digest.peptides) {
    // Keyed by letters alone, so a peptide found in several proteins, or twice in one, becomes a
    // single entry with a set of holders.
    distinct[ptx::peptide_sequence(proteins[p.protein], p)].insert(p.protein);
  }
  std::vector<std::pair<char, std::string>> mods;  // residue, name
  for (const ptx::Variant& v : chemistry.plan().variants) mods.emplace_back(v.residue, v.modification);
  std::vector<Form> forms;
  for (const auto& found : distinct) {
    const std::string& letters = found.first;
    const std::set<uint32_t>& holders = found.second;
    const size_t n = letters.size();
    std::vector<std::string> texts = {letters};
    std::vector<std::vector<std::string>> per_place(n);  // the brackets each place may take
    for (size_t i = 0; i < n; ++i) {
      for (const auto& m : mods) {
        if (m.first == letters[i]) per_place[i].push_back("[" + m.second + "]");
      }
    }
    // Writes the letters with each chosen bracket straight after its residue: place 2 of SEMSTYK
    // with [Oxidation] gives SEM[Oxidation]STYK. Places count from 0.
    auto with = [&](std::vector<std::pair<size_t, std::string>> chosen) {
      std::string text;
      for (size_t i = 0; i < n; ++i) {
        text += letters[i];
        for (const auto& c : chosen) {
          if (c.first == i) text += c.second;
        }
      }
      return text;
    };
    // The bare peptide is already in texts, so a limit of 0 leaves just that.
    if (max_mods >= 1) {
      for (size_t i = 0; i < n; ++i) {
        for (const std::string& a : per_place[i]) {
          texts.push_back(with({{i, a}}));
          if (max_mods < 2) continue;
          // Starting at i + 1 yields each pair of places once and never puts two modifications on
          // one residue. Three places with one choice each give 1 + 3 + 3 = 7 texts. Pairs are the
          // deepest level built, so a limit above 2 would need another loop here.
          for (size_t j = i + 1; j < n; ++j) {
            for (const std::string& b : per_place[j]) texts.push_back(with({{i, a}, {j, b}}));
          }
        }
      }
    }
    for (const std::string& text : texts) {
      Form form;
      form.sequence = text;
      EXPECT_TRUE(peptide_mass(chemistry, text.data(), text.size(), false, &form.mass).ok()) << text;
      form.proteins.assign(holders.begin(), holders.end());
      forms.push_back(form);
    }
  }
  return forms;
}

// Builds the same forms twice, by brute force and through the index, then asks both for the
// candidates of each query at three charges and two tolerances. The two answers must match in
// sequences, proteins and number.
TEST(CandidateIndex, AgreesWithABruteForceScan) {
  ptx::Selection selection;
  selection.variable = {"Oxidation", "Phospho"};
  selection.mode = "variable";
  const auto chemistry = fixture_chemistry(selection);
  ASSERT_NE(chemistry, nullptr);
  // SEMSTYK is in two proteins; M starts the first (with and without it).
  const std::vector<ptx::Protein> proteins = {
      protein_of("MSEMSTYKAAMPSKGYTRWQSMR", "A"), protein_of("GGRSEMSTYKLLCTMK", "B"),
      protein_of("TTTSSSMMMK", "C")};
  ptx::DigestOptions options;
  options.missed_cleavages = 1;
  const std::vector<Form> forms = brute_forms(*chemistry, proteins, options, 2);
  const ptx::CandidateIndexResult built =
      ptx::build_candidate_index(*chemistry, proteins, options, 2);
  ASSERT_TRUE(built.ok()) << built.error;
  const ptx::CandidateIndex& index = *built.index;
  // Equal sizes mean one entry per form. This is asserted first because the later comparisons say
  // little if the two sets already differ.
  ASSERT_EQ(index.size(), forms.size());
  EXPECT_TRUE(std::is_sorted(index.masses().begin(), index.masses().end()));
  EXPECT_GT(index.memory_bytes(), index.size() * sizeof(double));

  // Each form's m/z 3 ppm off at charge 2, a few m/z between them, in ppm and in Da.
  std::vector<double> queries;
  // The shift lies well inside both tolerances, so at charge 2 each form is found by its own
  // query, and rounding at the limit does not decide it.
  for (const Form& f : forms) queries.push_back(peptide_mz(f.mass, 2) * (1 + 3e-6));
  for (double mz = 150.0; mz < 1500.0; mz += 37.3) queries.push_back(mz);
  const ptx::Tolerance tolerances[] = {{10.0, true}, {0.5, false}};
  size_t found_total = 0;
  std::vector<ptx::Candidate> found;
  for (const ptx::Tolerance& tolerance : tolerances) {
    for (double mz : queries) {
      for (int z : {1, 2, 3}) {
        // Multisets ignore the order of the candidates but keep repeats, so an entry returned
        // twice fails the comparison.
        std::multiset<std::string> expected, got;
        for (const Form& f : forms) {
          const double theoretical = peptide_mz(f.mass, z);
          // The ppm window is relative to the theoretical m/z, not the measured one: 10 ppm at 500
          // allows 0.005. The Da window applies to m/z as it stands, without multiplying by the
          // charge.
          const bool within = tolerance.ppm
                                  ? std::fabs(mz - theoretical) <= tolerance.value * 1e-6 * theoretical
                                  : std::fabs(mz - theoretical) <= tolerance.value;
          if (!within) continue;
          std::string proteins_text;
          for (uint32_t p : f.proteins) proteins_text += proteins[p].accession;
          expected.insert(f.sequence + " " + proteins_text);
        }
        // One vector serves all queries, so the comparison below also requires query to replace
        // what the vector held.
        index.query(mz, z, tolerance, &found);
        for (const ptx::Candidate& c : found) {
          std::string proteins_text;
          for (uint32_t p : index.proteins(c.entry)) proteins_text += proteins[p].accession;
          got.insert(index.sequence(c.entry) + " " + proteins_text);
          EXPECT_DOUBLE_EQ(c.mz, peptide_mz(index.mass(c.entry), z));
          // The error is signed, positive when the measured m/z is above the theoretical one; a
          // form's own query at charge 2 gives about +3.
          EXPECT_NEAR(c.error_ppm, (mz - c.mz) / c.mz * 1e6, 1e-9);
          double mass = 0.0;
          const std::string text = index.sequence(c.entry);
          // Weighing the entry's text afresh shows that its sequence and its stored mass belong
          // together.
          ASSERT_TRUE(peptide_mass(*chemistry, text.data(), text.size(), false, &mass).ok());
          EXPECT_NEAR(index.mass(c.entry), mass, 1e-9) << text;
        }
        EXPECT_EQ(got, expected) << "m/z " << mz << " charge " << z;
        found_total += found.size();
      }
    }
  }
  // Two empty answers would also agree; this total proves that the queries really found
  // candidates.
  EXPECT_GT(found_total, forms.size());
  // The shared peptide is one entry listing both proteins.
  bool shared = false;
  // Protein 0 has SEMSTYK only behind its first M, so finding index 0 here also shows that the
  // form without that M was merged with protein 1's peptide.
  for (uint32_t e = 0; e < index.size(); ++e) {
    if (index.sequence(e) == "SEM[Oxidation]STY[Phospho]K") {
      EXPECT_EQ(index.proteins(e), (std::vector<uint32_t>{0, 1}));
      shared = true;
    }
  }
  EXPECT_TRUE(shared);
}

// No variable modification in force, or none allowed: each distinct peptide once.
TEST(CandidateIndex, PlainPeptidesAndRefusals) {
  const auto chemistry = fixture_chemistry();
  const std::vector<ptx::Protein> proteins = {protein_of("GAKPGRAAKR")};
  const ptx::CandidateIndexResult built = ptx::build_candidate_index(*chemistry, proteins, {}, 2);
  ASSERT_TRUE(built.ok());
  // Three entries fit the trypsin rule that leaves K before P uncut: GAKPGR, AAK and R. The limit
  // of 2 adds none, as no variable modification is selected.
  ASSERT_EQ(built.index->size(), 3u);
  std::vector<ptx::Candidate> found;
  // An m/z of 0 or a charge of 0 is answered with no candidates rather than an error.
  built.index->query(0.0, 1, {}, &found);
  EXPECT_TRUE(found.empty());
  built.index->query(500.0, 0, {}, &found);
  EXPECT_TRUE(found.empty());
  const ptx::CandidateIndexResult negative = ptx::build_candidate_index(*chemistry, proteins, {}, -1);
  EXPECT_EQ(negative.error, "the most modifications a peptide takes must be 0 or more");
  ptx::DigestOptions bogus;
  bogus.enzyme = "bogus";
  EXPECT_FALSE(ptx::build_candidate_index(*chemistry, proteins, bogus, 0).ok());
  // The message counts residues from 1: X at offset 2 of GAXK is residue 3.
  EXPECT_EQ(ptx::build_candidate_index(*chemistry, {protein_of("GAXK", "Q9")}, {}, 0).error,
            "protein 'Q9': residue 3 'X' is not one of the twenty residues");
}

// The unit is required, its case does not matter and a space may precede it. A negative number and
// "nan" are refused even with a valid unit.
TEST(CandidateIndex, Tolerances) {
  const struct {
    const char* text;
    bool ok;
    double value;
    bool ppm;
    const char* error;
  } kCases[] = {
      {"10ppm", true, 10.0, true, ""},
      {"10 PPM", true, 10.0, true, ""},
      {"0.02Da", true, 0.02, false, ""},
      {"0.5 da", true, 0.5, false, ""},
      {"10", false, 0, true, "a tolerance needs its unit, ppm or Da (10ppm, 0.02Da)"},
      {"10 mmu", false, 0, true, "a tolerance's unit is ppm or Da, not 'mmu'"},
      {"-1ppm", false, 0, true, "a tolerance is a number of 0 or more and its unit, ppm or Da (10ppm, 0.02Da)"},
      {"nanppm", false, 0, true, "a tolerance is a number of 0 or more and its unit, ppm or Da (10ppm, 0.02Da)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    ptx::Tolerance t;
    std::string error;
    EXPECT_EQ(ptx::parse_tolerance(c.text, &t, &error), c.ok);
    // Refused texts are judged by their message alone; the value and ppm columns of those rows are
    // not compared.
    if (c.ok) {
      EXPECT_EQ(t.value, c.value);
      EXPECT_EQ(t.ppm, c.ppm);
    } else {
      EXPECT_EQ(error, c.error);
    }
  }
}

}  // namespace
}  // namespace ptxtest
