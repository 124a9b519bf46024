// Chemistries for the digestion tests, built as values from the pxchem tests' configuration
// (tests/tools/tool_fixture.h), and the peptides of a digest as text.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chemistry/chemistry.h"
#include "digestion/digestion.h"

namespace ptxtest {

// The fixture configuration built with selection; fails the test when it does not build.
std::shared_ptr<const ptx::Chemistry> fixture_chemistry(const ptx::Selection& selection = {},
                                                        const std::string& xml = "");

// A protein of that sequence, accession "P".
ptx::Protein protein_of(const std::string& sequence, const std::string& accession = "P");

// Each peptide as "START-END:SEQUENCE/MISSED", in the digest's order.
std::vector<std::string> peptide_texts(const std::vector<ptx::Protein>& proteins,
                                       const std::vector<ptx::DigestPeptide>& peptides);

}  // namespace ptxtest
