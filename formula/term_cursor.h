// The one reading of the formula text grammar (formula.h): a cursor that steps term by term,
// giving each term's symbol, its count, and where reading stops. parse_formula, measure_formula,
// the multiplier walk of the list and the masses, formula_read_length, formula_read_extent and
// formula_read_terms all read through it. Internal to the formula module: formula_read_terms is
// its public face.
//
// The readers differ in one point only, which they decide themselves: the term list reads a
// count for a term without letters ('2C' is the term ('', 2)), the weighing does not ('2C'
// weighs nothing and reading stops at the '2').
#pragma once

#include <cstddef>
#include <cstdint>

namespace formula_text {

// The letters of the default C locale's isalpha (ASCII letters), and its digits: one table of
// character classes, no locale.
constexpr unsigned char kLetter = 1;
constexpr unsigned char kDigit = 2;
struct CharClasses {
  unsigned char of[256];
  constexpr CharClasses() : of() {
    for (int c = 'A'; c <= 'Z'; ++c) of[c] = kLetter;
    for (int c = 'a'; c <= 'z'; ++c) of[c] = kLetter;
    for (int c = '0'; c <= '9'; ++c) of[c] = kDigit;
  }
};
inline constexpr CharClasses kCharClasses;

inline unsigned char class_of(char c) { return kCharClasses.of[static_cast<unsigned char>(c)]; }
inline bool is_letter(char c) { return (class_of(c) & kLetter) != 0; }
inline bool is_digit(char c) { return (class_of(c) & kDigit) != 0; }

// Bit 63 of a symbol key marks a hashed key; packed letters never set it.
constexpr uint64_t kLongKeyBit = uint64_t{1} << 63;

// The key of a run of letters longer than 8: a hash (FNV-1a) with bit 63 set.
inline uint64_t long_key(const char* run, size_t length) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < length; ++i) {
    h ^= static_cast<unsigned char>(run[i]);
    h *= 1099511628211ull;
  }
  return h | kLongKeyBit;
}

class CTermCursor {
 public:
  // At the first term of text, its symbol read; at no term when text is empty.
  explicit CTermCursor(const char* text) : p_(text), at_term_(*text != '\0') {
    if (at_term_) scan_symbol();
  }

  // Whether the cursor is at a term (false once the text has ended).
  bool at_term() const { return at_term_; }

  // Steps over the separator after the current term and reads the next term's symbol; the text
  // ends instead at anything but a single space after a term, after a space that is its last
  // character, and after a bare sign (see count).
  void advance() {
    if (__builtin_expect(*p_ != ' ', 0) || p_[1] == '\0') {
      // What ends the text is read with it when it is a final space or a bare sign.
      if (*p_ == ' ' || bare_sign_) ++p_;
      at_term_ = false;
      return;
    }
    ++p_;
    scan_symbol();
  }

  // The current term's symbol: its letters (perhaps none), how many, and its key (up to 8
  // letters packed into the bytes of the key, exact as letters are never 0; longer runs hashed,
  // see long_key).
  const char* symbol() const { return symbol_; }
  size_t length() const { return length_; }
  uint64_t key() const { return key_; }

  // Reads the count at the current position and moves past it: the digits after an optional
  // '-' (base 10), 1 when no count starts here. A '-' without digits (a bare sign) is the count
  // 0, is not moved past, and ends the text after it. A count outside the 32-bit range gives 0
  // and sets count_out_of_range(), its digits moved past. Reading again after a count reads
  // the text after it.
  int count() {
    if (is_digit(*p_)) return digits(false);
    if (*p_ != '-') return 1;
    if (!is_digit(p_[1])) {
      bare_sign_ = true;
      return 0;
    }
    ++p_;
    return digits(true);
  }
  bool count_out_of_range() const { return out_of_range_; }
  // Forgets a count out of range, for a reader that asks about each count on its own.
  void clear_count_out_of_range() { out_of_range_ = false; }

  // Where reading stopped, once at_term() is false: the end of what was read.
  const char* stop() const { return p_; }

 private:
  // The text at p_ is not at its end here, so p_[1] may be read; a letter at p_[1] lets p_[2]
  // be read.
  void scan_symbol() {
    symbol_ = p_;
    const unsigned char c0 = static_cast<unsigned char>(p_[0]);
    const unsigned char c1 = static_cast<unsigned char>(p_[1]);
    const unsigned l0 = kCharClasses.of[c0] & kLetter;
    const unsigned l1 = l0 & kCharClasses.of[c1];  // a second letter
    if (__builtin_expect(l1 != 0 && is_letter(p_[2]), 0)) return scan_long_symbol();
    // One or two letters (or none), without a branch on which.
    length_ = l0 + l1;
    key_ = (c0 | static_cast<uint64_t>(c1) << 8) & (l1 ? 0xFFFFu : l0 ? 0xFFu : 0u);
    p_ += length_;
  }

  void scan_long_symbol() {
    const char* s = p_;
    uint64_t packed = 0;
    size_t n = 0;
    for (; is_letter(*s); ++s, ++n) {
      if (n < 8) packed |= static_cast<uint64_t>(static_cast<unsigned char>(*s)) << (8 * n);
    }
    length_ = n;
    key_ = n <= 8 ? packed : long_key(p_, n);
    p_ = s;
  }

  // At a digit: one or two digits without a branch on which, more in a loop.
  int digits(bool negative) {
    const char* s = p_;
    const unsigned d0 = static_cast<unsigned char>(s[0]) - '0';
    const unsigned d1 = static_cast<unsigned char>(s[1]) - '0';  // s[0] is a digit, not the end
    const bool two = d1 < 10;
    uint64_t value = two ? d0 * 10 + d1 : d0;
    s += two ? 2 : 1;
    if (__builtin_expect(two && is_digit(*s), 0)) {
      // Anything past 2^32 is out of range either way; capping keeps the value in 64 bits.
      constexpr uint64_t kCap = uint64_t{1} << 32;
      for (; is_digit(*s); ++s) {
        value = value * 10 + static_cast<uint64_t>(*s - '0');
        if (value > kCap) value = kCap;
      }
      if (value > (negative ? 2147483648u : 2147483647u)) {
        p_ = s;
        out_of_range_ = true;
        return 0;
      }
    }
    p_ = s;
    return negative ? static_cast<int>(-static_cast<int64_t>(value)) : static_cast<int>(value);
  }

  const char* p_;
  const char* symbol_ = nullptr;
  size_t length_ = 0;
  uint64_t key_ = 0;
  bool at_term_;
  bool bare_sign_ = false;
  bool out_of_range_ = false;
};

}  // namespace formula_text
