// Reading formula text: the letters of a symbol and the count after it. Shared by the parsers of
// the formula module; not part of its contract.
#pragma once

#include <cstdint>

namespace formula_text {

// The letters of the default C locale's isalpha, and its digits; no table, no locale.
inline bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A count is read only when the character after the symbol is a digit or '-'.
inline bool starts_count(char c) { return is_digit(c) || c == '-'; }

// At a digit or '-': reads a base-10 count. An optional '-' and the digits are consumed (p
// moves past them); a '-' without digits gives 0 and consumes nothing. A count outside the
// 32-bit range sets out_of_range (all its digits still consumed) and gives 0; errno is left
// alone.
inline int read_count(const char*& p, bool& out_of_range) {
  const char* s = p;
  const bool negative = (*s == '-');
  if (negative) ++s;
  if (!is_digit(*s)) return 0;
  // Anything past 2^32 is out of range either way; capping keeps the value in 64 bits.
  constexpr uint64_t kCap = uint64_t{1} << 32;
  uint64_t value = 0;
  for (; is_digit(*s); ++s) {
    value = value * 10 + static_cast<uint64_t>(*s - '0');
    if (value > kCap) value = kCap;
  }
  p = s;
  const uint64_t limit = negative ? 2147483648u : 2147483647u;
  if (value > limit) {
    out_of_range = true;
    return 0;
  }
  return negative ? static_cast<int>(-static_cast<int64_t>(value)) : static_cast<int>(value);
}

// The count of a term whose symbol ends at p: read when one starts there, 1 otherwise.
inline int read_count_or_one(const char*& p, bool& out_of_range) {
  return starts_count(*p) ? read_count(p, out_of_range) : 1;
}

}  // namespace formula_text
