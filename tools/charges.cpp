// Reading CHARGES.
#include "tools/charges.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "tools/error_text.h"
#include "tools/pxchem.h"

namespace pxchem {

namespace {

[[noreturn]] void refuse(const char* option, const std::string& text, const std::string& why) {
  throw UsageError(std::string(option) + " '" + printable_text(text) + "': " + why + "; " + option +
                   " takes Z, A-B or a comma list of them, whole numbers from 1 to " +
                   std::to_string(kMaxCharge));
}

// One charge, written as decimal digits with an optional sign.
long read_charge(const char* option, const std::string& all, const std::string& item) {
  size_t i = 0;
  bool negative = false;
  if (i < item.size() && (item[i] == '+' || item[i] == '-')) negative = item[i++] == '-';
  if (i >= item.size()) refuse(option, all, "'" + printable_text(item) + "' is not a number");
  long value = 0;
  for (; i < item.size(); ++i) {
    if (item[i] < '0' || item[i] > '9') {
      refuse(option, all, "'" + printable_text(item) + "' is not a number");
    }
    value = std::min<long>(value * 10 + (item[i] - '0'), 10L * kMaxCharge);
  }
  if (negative && value != 0) refuse(option, all, "a charge cannot be negative");
  if (value == 0) refuse(option, all, "a charge cannot be 0");
  if (value > kMaxCharge) refuse(option, all, "'" + printable_text(item) + "' is too large");
  return value;
}

}  // namespace

std::vector<int> parse_charges(const std::string& text, const char* option) {
  std::vector<std::pair<long, long>> ranges;  // each item's, from and to
  if (text.empty()) refuse(option, text, "no charge given");
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    const std::string item =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (item.empty()) refuse(option, text, "an empty item");
    // A range is A-B: a '-' after its first character (a leading one is a sign).
    const size_t dash = item.find('-', 1);
    if (dash == std::string::npos) {
      const long z = read_charge(option, text, item);
      ranges.emplace_back(z, z);
    } else {
      const long from = read_charge(option, text, item.substr(0, dash));
      const long to = read_charge(option, text, item.substr(dash + 1));
      if (to < from) {
        refuse(option, text, "the range '" + printable_text(item) + "' ends below its start");
      }
      ranges.emplace_back(from, to);
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // The union of the ranges, ascending: by their starts, each from the first charge not yet
  // taken, so that repeated or overlapping wide ranges cost no more than their union.
  std::sort(ranges.begin(), ranges.end());
  std::vector<int> charges;
  long next = 1;
  for (const std::pair<long, long>& range : ranges) {
    for (long z = std::max(range.first, next); z <= range.second; ++z) {
      charges.push_back(static_cast<int>(z));
    }
    next = std::max(next, range.second + 1);
  }
  return charges;
}

}  // namespace pxchem
