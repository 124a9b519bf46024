// Whole numbers in decimal without a branch on their length, for the numbers pxchem writes
// millions of (a digest's places, the whole part of its masses): the length of such numbers
// varies from row to row, and a branch on it was mispredicted about once a number. With the
// ten decimals in one word as well, put_fixed10 took 11 ns a mass of bench/digest_bench.sh's
// against 19 ns (bench/RESULTS.md).
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>

namespace pxchem {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the digits are stored as the bytes of a little-endian word");

// Room that put_unsigned needs at out: the 20 digits of the largest uint64_t.
constexpr size_t kMaxUnsignedText = 20;

// The eight decimal digits of v (below 10^8), leading zeros included, as the bytes of a
// little-endian word, the first digit lowest; *leading is the number of leading zeros (7 for 0,
// which is written "0"). Both halves of four digits, then their pairs, then the pairs' digits
// are split in all lanes of the word at once: q = n * 5243 >> 19 is n / 100 for n below 43,699
// and n * 103 >> 10 is n / 10 for n below 179, and no lane's product reaches the next lane's
// bits that are kept.
inline uint64_t eight_digits(uint32_t v, int* leading) {
  const uint64_t halves = (v / 10000) | (static_cast<uint64_t>(v % 10000) << 32);
  const uint64_t hundreds = ((halves * 5243) >> 19) & 0x0000007F0000007Full;
  const uint64_t pairs = hundreds | ((halves - 100 * hundreds) << 16);
  const uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000Full;
  const uint64_t digits = tens | ((pairs - 10 * tens) << 8);
  *leading = __builtin_ctzll(digits | (uint64_t{1} << 56)) / 8;
  return digits + 0x3030303030303030ull;
}

// The four decimal digits of v (below 10^4), leading zeros included, in the bytes of a 32-bit
// word in the same way.
inline uint32_t four_digits(uint32_t v) {
  const uint32_t hundreds = (v * 5243) >> 19;
  const uint32_t pairs = hundreds | ((v - 100 * hundreds) << 16);
  const uint32_t tens = ((pairs * 103) >> 10) & 0x000F000Fu;
  return (tens | ((pairs - 10 * tens) << 8)) + 0x30303030u;
}

// The number of digits of v (below 10^4), from comparisons alone: where the next number is
// written then does not wait for this one's digits.
inline int four_digit_length(uint32_t v) { return 1 + (v >= 10) + (v >= 100) + (v >= 1000); }

// Writes v in decimal at out, which has room for kMaxUnsignedText characters (8 are written for
// any v below 10^8, 4 for any below 10^4); returns the end of the digits.
inline char* put_unsigned(char* out, uint64_t v) {
  if (v < 10000) {  // a digest's places, a mass's whole part
    const int length = four_digit_length(static_cast<uint32_t>(v));
    const uint32_t text = four_digits(static_cast<uint32_t>(v)) >> (8 * (4 - length));
    std::memcpy(out, &text, sizeof text);  // the digits are the word's low bytes: little-endian
    return out + length;
  }
  if (v >= 100000000) return std::to_chars(out, out + kMaxUnsignedText, v).ptr;
  int leading = 0;
  const uint64_t digits = eight_digits(static_cast<uint32_t>(v), &leading);
  const uint64_t text = digits >> (8 * leading);
  std::memcpy(out, &text, sizeof text);
  return out + 8 - leading;
}

}  // namespace pxchem
