// CHARGES, the charge states a command is asked for: Z, a range A-B, or a comma list of those.
#pragma once

#include <string>
#include <vector>

namespace pxchem {

// The highest charge state taken.
constexpr int kMaxCharge = 1000000;

// Reads text as CHARGES ("2", "1-3", "1,2,4", "1-2,5"): the charges in ascending order, each
// once. A value that is not a whole number, 0, a negative one, one above kMaxCharge, a range
// whose end is below its start, or an empty item is a UsageError naming option and the range.
std::vector<int> parse_charges(const std::string& text, const char* option);

}  // namespace pxchem
