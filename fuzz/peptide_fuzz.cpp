// libFuzzer target over read_peptide (over a built chemistry), fragment_masses and
// peptide_composition: input is a selector byte and a sequence text, checked against the
// invariants of tests/support/peptide_invariants.h. A failure aborts, so that libFuzzer records
// the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/peptide_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string failure = ptxtest::peptide_invariant_failure(data, size);
  if (!failure.empty()) {
    std::fprintf(stderr, "peptide_fuzz: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
