// Specific digests against a plain model over random proteins: the model finds each enzyme's
// sites by its rule written out by hand, takes every start (the protein's, the initiator
// methionine's, each site's) with each end up to the missed cleavages allowed, and weighs each
// peptide's letters with peptide_mass. The digest must give the same peptides in the same
// order, with the same fields and the same mass bits, for every missed count (the few that
// the digest walks side by side and the many that it walks start by start), with and without
// the initiator methionine, with length and mass bounds, and CNBr's lactone.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "digest_fixture.h"
#include "digestion/digestion.h"
#include "peptide/peptide.h"

namespace ptxtest {
namespace {

struct Enzyme {
  const char* name;
  bool (*cuts)(char before, char after);  // a site between the two residues
};

const Enzyme kEnzymes[] = {
    {"Trypsin", [](char a, char b) { return (a == 'K' || a == 'R') && b != 'P'; }},
    {"Lys-N", [](char, char b) { return b == 'K'; }},
    {"CNBr", [](char a, char) { return a == 'M'; }},
    {"no cleavage", [](char, char) { return false; }},
};

// Proteins rich in the letters the rules look at, of 1 to 60 residues, half of them starting
// with M (some with MK, MP, MM: an initiator beside a site).
std::vector<ptx::Protein> random_proteins(std::mt19937* random, size_t count) {
  const std::string letters = "ACDEFGHIKLMNPQRSTVWYKKRRPMM";
  std::vector<ptx::Protein> proteins;
  for (size_t i = 0; i < count; ++i) {
    const size_t length = 1 + (*random)() % 60;
    std::string s;
    if ((*random)() % 2 == 0) s += 'M';
    while (s.size() < length) s += letters[(*random)() % letters.size()];
    proteins.push_back(protein_of(s, "P" + std::to_string(i)));
  }
  return proteins;
}

std::vector<ptx::DigestPeptide> model_digest(const ptx::Chemistry& chemistry,
                                             const Enzyme& enzyme,
                                             const std::vector<ptx::Protein>& proteins,
                                             const ptx::DigestOptions& options) {
  std::vector<ptx::DigestPeptide> out;
  for (size_t i = 0; i < proteins.size(); ++i) {
    const std::string& s = proteins[i].sequence;
    const size_t n = s.size();
    std::vector<size_t> ends;
    for (size_t p = 1; p < n; ++p) {
      if (enzyme.cuts(s[p - 1], s[p])) ends.push_back(p);
    }
    ends.push_back(n);
    std::vector<size_t> starts = {0};
    if (!options.keep_met && n > 1 && s[0] == 'M' && ends[0] != 1) starts.push_back(1);
    for (size_t k = 0; k + 1 < ends.size(); ++k) starts.push_back(ends[k]);
    for (const size_t b : starts) {
      size_t first = 0;
      while (ends[first] <= b) ++first;
      for (size_t m = 0; m <= static_cast<size_t>(options.missed_cleavages) &&
                         first + m < ends.size();
           ++m) {
        const size_t e = ends[first + m];
        if (e - b < options.min_length) continue;
        if (options.max_length != 0 && e - b > options.max_length) continue;
        std::string letters = s.substr(b, e - b);
        const bool lactone = std::string(enzyme.name) == "CNBr" && e < n && s[e - 1] == 'M';
        if (lactone) letters.back() = 'o';
        double mass = 0.0;
        EXPECT_TRUE(peptide_mass(chemistry, letters.data(), letters.size(), false, &mass).ok());
        if (mass < options.min_mass || (options.max_mass != 0.0 && mass > options.max_mass)) {
          continue;
        }
        ptx::DigestPeptide p;
        p.protein = static_cast<uint32_t>(i);
        p.start = static_cast<uint32_t>(b + 1);
        p.end = static_cast<uint32_t>(e);
        p.missed = static_cast<int>(m);
        p.before = b > 0 ? s[b - 1] : '-';
        p.after = e < n ? s[e] : '-';
        p.lactone = lactone;
        p.mass = mass;
        out.push_back(p);
      }
    }
  }
  return out;
}

std::string shown(const ptx::DigestPeptide& p) {
  char mass[40];
  std::snprintf(mass, sizeof mass, "%a", p.mass);
  return std::to_string(p.protein) + ":" + std::to_string(p.start) + "-" +
         std::to_string(p.end) + "/" + std::to_string(p.missed) + " " + p.before + p.after +
         (p.lactone ? " lactone " : " ") + mass;
}

TEST(DigestModel, SpecificDigestsAsTheModelGivesThem) {
  ptx::Selection cnbr;
  cnbr.enzyme = "CNBr";
  const auto chemistry = fixture_chemistry(cnbr);  // weighs 'o' for the lactone
  ASSERT_NE(chemistry, nullptr);
  std::mt19937 random(20261225);
  const std::vector<ptx::Protein> proteins = random_proteins(&random, 300);
  struct Bounds {
    size_t min_length, max_length;
    double min_mass, max_mass;
  };
  const Bounds kBounds[] = {{1, 0, 0.0, 0.0}, {3, 12, 0.0, 0.0}, {1, 0, 400.0, 1500.0}};
  for (const Enzyme& enzyme : kEnzymes) {
    for (const int missed : {0, 1, 2, 3, 6, 7, 9}) {
      for (const bool keep_met : {false, true}) {
        for (const Bounds& bounds : kBounds) {
          ptx::DigestOptions options;
          options.enzyme = enzyme.name;
          options.missed_cleavages = missed;
          options.keep_met = keep_met;
          options.min_length = bounds.min_length;
          options.max_length = bounds.max_length;
          options.min_mass = bounds.min_mass;
          options.max_mass = bounds.max_mass;
          SCOPED_TRACE(std::string(enzyme.name) + ", missed " + std::to_string(missed) +
                       (keep_met ? ", M kept" : "") + ", lengths " +
                       std::to_string(bounds.min_length) + " to " +
                       std::to_string(bounds.max_length) + ", masses " +
                       std::to_string(bounds.min_mass) + " to " + std::to_string(bounds.max_mass));
          const ptx::DigestResult result = ptx::digest(*chemistry, proteins, options);
          ASSERT_TRUE(result.ok) << result.error;
          const std::vector<ptx::DigestPeptide> expected =
              model_digest(*chemistry, enzyme, proteins, options);
          ASSERT_EQ(result.peptides.size(), expected.size());
          for (size_t k = 0; k < expected.size(); ++k) {
            ASSERT_EQ(shown(result.peptides[k]), shown(expected[k])) << "peptide " << k;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace ptxtest
