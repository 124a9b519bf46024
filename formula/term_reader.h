// Reading formula text: the letters of a symbol and the count after it. Shared by the parsers of
// the formula module; not part of its contract.
#pragma once

#include <cerrno>
#include <climits>
#include <cstdint>

namespace formula_text {

// The letters of the default C locale's isalpha, and its digits; no table, no locale.
inline bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A count is read only when the character after the symbol is a digit or '-'.
inline bool starts_count(char c) { return is_digit(c) || c == '-'; }

// At a digit or '-': reads a base-10 count as strtol does on a 32-bit long. An optional '-'
// and the digits are consumed (p moves past them); a '-' without digits gives 0 and consumes
// nothing. Out of range, the count saturates at INT_MIN or INT_MAX with errno set to ERANGE,
// all digits still consumed.
inline int read_count(const char*& p) {
  const char* s = p;
  const bool negative = (*s == '-');
  if (negative) ++s;
  if (!is_digit(*s)) return 0;
  const uint32_t limit = negative ? 2147483648u : 2147483647u;
  uint32_t value = 0;
  bool overflow = false;
  for (; is_digit(*s); ++s) {
    const uint32_t digit = static_cast<uint32_t>(*s - '0');
    if (overflow) continue;
    if (value > (limit - digit) / 10) {
      overflow = true;
    } else {
      value = value * 10 + digit;
    }
  }
  p = s;
  if (overflow) {
    errno = ERANGE;
    return negative ? INT_MIN : INT_MAX;
  }
  if (!negative) return static_cast<int>(value);
  return value == 2147483648u ? INT_MIN : -static_cast<int>(value);
}

// The count of a term whose symbol ends at p: read when one starts there, 1 otherwise.
inline int read_count_or_one(const char*& p) { return starts_count(*p) ? read_count(p) : 1; }

}  // namespace formula_text
