// The peptide module's invariants over arbitrary sequence text, shared by the peptide fuzz
// target and the replay of its corpus: input is one selector byte (which chemistry) and the
// sequence. A refusal's offset lies inside the text (an empty sequence's may be its end); for a read peptide, b_i + y_(n-i) is the
// neutral mass (terminal groups, brackets and deltas included) and the composition weighed with
// the element table is the mass less the deltas, both within 1e-12 of the magnitudes summed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ptxtest {

// "" when every invariant holds for the input, else what failed.
std::string peptide_invariant_failure(const uint8_t* data, size_t size);

}  // namespace ptxtest
