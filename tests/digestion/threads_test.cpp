// Digests, candidate queries and isoelectric points over one chemistry from several threads at
// once give what one thread gives (run under ThreadSanitizer by run-tests.sh).
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "digest_fixture.h"
#include "digestion/digestion.h"
#include "peptide/charge.h"
#include "peptide/peptide.h"

namespace ptxtest {
namespace {

// Compares the results of four threads with those of a single run over the same chemistry,
// candidate index and proteins. The test builds these once, before a thread starts, and work()
// reads them through const references while gathering its peptides, candidate entries and
// isoelectric point in an Answers of its own. Equality is exact, in order and to the double.
struct Answers {
  std::vector<std::string> peptides;
  std::vector<uint32_t> candidates;
  double pi = 0.0;
  bool operator==(const Answers& o) const {
    return peptides == o.peptides && candidates == o.candidates && pi == o.pi;
  }
};

Answers work(const ptx::Chemistry& chemistry, const ptx::CandidateIndex& index,
             const std::vector<ptx::Protein>& proteins) {
  Answers a;
  ptx::DigestOptions options;
  options.missed_cleavages = 1;
  const ptx::DigestResult digest = ptx::digest(chemistry, proteins, options);
  a.peptides = peptide_texts(proteins, digest.peptides);
  std::vector<ptx::Candidate> found;
  for (const ptx::DigestPeptide& p : digest.peptides) {
    index.query(peptide_mz(p.mass, 2), 2, ptx::Tolerance{10.0, true}, &found);
    for (const ptx::Candidate& c : found) a.candidates.push_back(c.entry);
  }
  Peptide peptide;
  if (read_peptide(chemistry, "ADAMK", 5, &peptide).ok()) {
    // If the peptide is not read, pi keeps its initial 0.0.
    isoelectric_point(charge_groups(chemistry, peptide), &a.pi);
  }
  return a;
}

TEST(DigestionThreads, AgreeWithOneThread) {
  ptx::Selection selection;
  selection.variable = {"Oxidation", "Phospho"};
  selection.mode = "variable";
  const auto chemistry = fixture_chemistry(selection);
  ASSERT_NE(chemistry, nullptr);
  const std::vector<ptx::Protein> proteins = {protein_of("MSEMSTYKAAMPSKGYTRWQSMR", "A"),
                                              protein_of("GGRSEMSTYKLLCTMKADK", "B")};
  const ptx::CandidateIndexResult built = ptx::build_candidate_index(*chemistry, proteins, {}, 2);
  ASSERT_TRUE(built.ok());
  const Answers alone = work(*chemistry, *built.index, proteins);
  // Sized before the threads start, so no element moves while a thread writes to it.
  std::vector<Answers> answers(4);
  std::vector<std::thread> threads;
  for (Answers& a : answers) {
    // The capture refers to the vector's element, which outlives this iteration, and each thread
    // writes only its own.
    threads.emplace_back([&] { a = work(*chemistry, *built.index, proteins); });
  }
  // Joining comes before the comparison, which would otherwise race with the writes.
  for (std::thread& t : threads) t.join();
  for (const Answers& a : answers) EXPECT_TRUE(a == alone);
}

}  // namespace
}  // namespace ptxtest
