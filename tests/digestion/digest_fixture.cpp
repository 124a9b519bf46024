/*
 * Lets digestion tests start from plain strings and compare plain strings, by building a chemistry
 * from configuration text, a protein from its letters and one text per digested peptide.
 */
#include "digest_fixture.h"

#include <gtest/gtest.h>

#include "tools/tool_fixture.h"

namespace ptxtest {

std::shared_ptr<const ptx::Chemistry> fixture_chemistry(const ptx::Selection& selection,
                                                        const std::string& xml) {
  const ptx::ConfigurationResult read =
      ptx::parse_configuration(xml.empty() ? config_with() : xml, "fixture");
  EXPECT_TRUE(read.ok());
  // EXPECT_TRUE records a failure and carries on, so this return keeps the missing configuration
  // from being dereferenced below.
  if (!read.ok()) return nullptr;
  const ptx::ChemistryResult built = ptx::build_chemistry(*read.configuration, selection);
  EXPECT_TRUE(built.ok());
  return built.chemistry;
}

ptx::Protein protein_of(const std::string& sequence, const std::string& accession) {
  ptx::Protein protein;
  protein.accession = accession;
  protein.sequence = sequence;
  return protein;
}

std::vector<std::string> peptide_texts(const std::vector<ptx::Protein>& proteins,
                                       const std::vector<ptx::DigestPeptide>& peptides) {
  std::vector<std::string> texts;
  for (const ptx::DigestPeptide& p : peptides) {
    // Reads start-end:sequence/missed. The protein index selects the sequence but does not appear
    // in the text.
    texts.push_back(std::to_string(p.start) + "-" + std::to_string(p.end) + ":" +
                    ptx::peptide_sequence(proteins[p.protein], p) + "/" +
                    std::to_string(p.missed));
  }
  return texts;
}

}  // namespace ptxtest
