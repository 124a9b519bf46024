// Standard output and the number and JSON texts.
#include "tools/text_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/file_io.h"
#include "tools/decimal_digits.h"

namespace pxchem {

namespace {

// fraction (0 <= fraction < 1) x 10^10 rounded to the nearest integer, halves to even,
// computed exactly from the binary value as printf rounds; at most 10^10.
uint64_t ten_places_of(double fraction) {
  if (fraction == 0.0) return 0;
  uint64_t bits;
  std::memcpy(&bits, &fraction, sizeof bits);
  const int exponent_field = static_cast<int>((bits >> 52) & 0x7FF);
  const uint64_t field = bits & ((uint64_t{1} << 52) - 1);
  // fraction = mantissa x 2^-shift exactly; shift >= 53 as fraction < 1.
  const uint64_t mantissa = exponent_field == 0 ? field : field | (uint64_t{1} << 52);
  const int shift = 1075 - (exponent_field == 0 ? 1 : exponent_field);
  if (shift >= 127) return 0;  // below 2^-74: far under half of the tenth decimal
  const unsigned __int128 product = static_cast<unsigned __int128>(mantissa) * 10000000000ull;
  const unsigned __int128 quotient = product >> shift;
  const unsigned __int128 remainder = product - (quotient << shift);
  const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
  const bool up = remainder > half || (remainder == half && (quotient & 1) != 0);
  return static_cast<uint64_t>(quotient) + (up ? 1 : 0);
}

// The two digits of each number below 100.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The ten digits of decimals (below 10^10), leading zeros included: the first two from the
// table, the other eight split in the lanes of one word (tools/decimal_digits.h). pxchem
// fragments, digest and isotopes print millions of these (bench/).
char* put_ten_digits(char* out, uint64_t decimals) {
  std::memcpy(out, kPairs + 2 * (decimals / 100000000), 2);
  int leading;
  const uint64_t rest = eight_digits(static_cast<uint32_t>(decimals % 100000000), &leading);
  std::memcpy(out + 2, &rest, sizeof rest);
  return out + 10;
}

// The digits of whole (below 10^15 here), without leading zeros: those below 10^8, as masses
// and m/z values are, without a branch on their length (tools/decimal_digits.h).
char* put_whole(char* out, uint64_t whole) { return put_unsigned(out, whole); }

}  // namespace

char* put_fixed10(char* out, double v) {
  const double magnitude = std::fabs(v);
  if (!(magnitude < 1e15)) {  // large, infinite or NaN
    // std::to_chars with a precision rounds the exact binary value as printf does.
    return std::to_chars(out, out + kMaxFixedText, v, std::chars_format::fixed, 10).ptr;
  }
  uint64_t whole = 0, decimals = 0;
  if (magnitude >= 0x1p-11 && magnitude < 1e9) {
    // magnitude x 10^10 rounded exactly (halves to even) from one product, as in the branch
    // below; from 2^-11 up the shift is below 64 (23 to 63), so the quotient and the rest are
    // words.
    uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    const int shift = 1075 - static_cast<int>((bits >> 52) & 0x7FF);
    const unsigned __int128 product = static_cast<unsigned __int128>(mantissa) * 10000000000ull;
    const uint64_t low = static_cast<uint64_t>(product);
    const uint64_t high = static_cast<uint64_t>(product >> 64);
    const uint64_t quotient = (high << (64 - shift)) | (low >> shift);
    const uint64_t rest = low & ((uint64_t{1} << shift) - 1);
    // Up when the rest is above a half, or a half and the quotient odd.
    const uint64_t half = uint64_t{1} << (shift - 1);
    const uint64_t scaled = quotient + ((rest + (quotient & 1)) > half ? 1 : 0);
    // The whole part truncated, beside the product rather than after it; the rounding may
    // carry into it.
    whole = static_cast<uint64_t>(magnitude);
    decimals = scaled - whole * 10000000000ull;
    if (decimals >= 10000000000ull) {
      ++whole;
      decimals -= 10000000000ull;
    }
    if (whole < 10000) {
      // A mass's whole part. Where the text ends comes from comparisons of scaled, not from its
      // digits, so that the next number's text need not wait for this one's (the numbers'
      // lengths vary from row to row; a branch on them was mispredicted about once a number).
      if (std::signbit(v)) *out++ = '-';
      const int length = 1 + (scaled >= 100000000000ull) + (scaled >= 1000000000000ull) +
                         (scaled >= 10000000000000ull);
      const uint32_t text = four_digits(static_cast<uint32_t>(whole)) >> (8 * (4 - length));
      std::memcpy(out, &text, sizeof text);
      out += length;
      *out++ = '.';
      return put_ten_digits(out, decimals);
    }
  } else if (magnitude >= 1e-5 && magnitude < 1e9) {
    // magnitude x 10^10 rounded exactly (halves to even) in one product, below 2^64 here; the
    // masses and m/z values pxchem prints millions of (bench/fragments_bench.sh).
    uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    const int shift = 1075 - static_cast<int>((bits >> 52) & 0x7FF);  // 23 to 69 here
    const unsigned __int128 product = static_cast<unsigned __int128>(mantissa) * 10000000000ull;
    const unsigned __int128 quotient = product >> shift;
    const unsigned __int128 remainder = product - (quotient << shift);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    const uint64_t scaled = static_cast<uint64_t>(quotient) +
                            ((remainder > half || (remainder == half && (quotient & 1) != 0)) ? 1 : 0);
    whole = scaled / 10000000000ull;
    decimals = scaled % 10000000000ull;
  } else {
    // The whole part and the fraction of a double below 2^53 are both exact; the fraction is
    // rounded exactly. About a third of the time of std::to_chars for the masses pxchem prints
    // (bench/pxchem_bench.sh); the tests compare both with printf.
    whole = static_cast<uint64_t>(magnitude);
    decimals = ten_places_of(magnitude - static_cast<double>(whole));
    if (decimals == 10000000000ull) {
      ++whole;
      decimals = 0;
    }
  }
  if (std::signbit(v)) *out++ = '-';
  out = put_whole(out, whole);
  *out++ = '.';
  return put_ten_digits(out, decimals);
}

namespace {

constexpr uint64_t kPowersOfTen[] = {1ull,
                                     10ull,
                                     100ull,
                                     1000ull,
                                     10000ull,
                                     100000ull,
                                     1000000ull,
                                     10000000ull,
                                     100000000ull,
                                     1000000000ull,
                                     10000000000ull,
                                     100000000000ull,
                                     1000000000000ull,
                                     10000000000000ull,
                                     100000000000000ull,
                                     1000000000000000ull,
                                     10000000000000000ull,
                                     100000000000000000ull,
                                     1000000000000000000ull,
                                     10000000000000000000ull};

// magnitude x 10^k (0 <= k <= 22, magnitude a normal double below 2^53): its whole part and
// its value rounded to a whole number, halves to even (both below 2^64 when the result is).
// The rounding adds half the unit less one, and one more when the whole part is odd, before
// the shift: no comparison of the rest, whose branch was mispredicted about once a number.
struct Scaled {
  unsigned __int128 whole;
  unsigned __int128 rounded;
};
inline __attribute__((always_inline)) Scaled scale_by_ten(double magnitude, int k) {
  uint64_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int exponent_field = static_cast<int>((bits >> 52) & 0x7FF);
  const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  const int shift = 1075 - exponent_field;  // magnitude = mantissa x 2^-shift, shift >= 1
  unsigned __int128 product;  // < 2^127
  if (k <= 19) {  // one 64-bit product, as for every abundance from 1e-9 up
    product = static_cast<unsigned __int128>(mantissa) * kPowersOfTen[k];
  } else {
    unsigned __int128 ten = kPowersOfTen[19];
    for (int i = 19; i < k; ++i) ten *= 10;
    product = static_cast<unsigned __int128>(mantissa) * ten;
  }
  const unsigned __int128 whole = product >> shift;
  const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
  return Scaled{whole, (product + (half - 1) + (whole & 1)) >> shift};
}

}  // namespace

// 10^k as the nearest double, for k from -kTenToTheOffset: only a first guess of an exponent
// is taken from them, so their rounding does not matter.
constexpr int kTenToTheOffset = 12;
constexpr double kTenToThe[] = {1e-12, 1e-11, 1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4,
                                1e-3,  1e-2,  1e-1,  1e0,  1e1,  1e2,  1e3,  1e4,  1e5,
                                1e6,   1e7,   1e8,   1e9,  1e10, 1e11};

// "e-12" to "e+10": the exponents of the values put_scientific10 writes itself (-11 to 10 once
// rounded; 1e-11 as a double lies below 10^-11).
constexpr int kLeastExponent = -12;
constexpr char kExponents[][5] = {"e-12", "e-11", "e-10", "e-09", "e-08", "e-07", "e-06", "e-05",
                                  "e-04", "e-03", "e-02", "e-01", "e+00", "e+01", "e+02",
                                  "e+03", "e+04", "e+05", "e+06", "e+07", "e+08", "e+09",
                                  "e+10"};

char* put_scientific10(char* out, double v) {
  const double magnitude = std::fabs(v);
  // The exact form covers what pxchem prints (abundances) in about half of std::to_chars's
  // time: values from 1e-11 to below 1e10 (so that 10^(10 - e) stays within 10^22).
  if (!(magnitude >= 1e-11 && magnitude < 1e10)) {
    return std::to_chars(out, out + kMaxScientificText, v, std::chars_format::scientific, 10).ptr;
  }
  // 11 significant digits: magnitude x 10^(10 - e) in [10^10, 10^11), e the decimal exponent.
  // e is floor(log10(magnitude)), taken from the binary exponent b (magnitude in [2^b, 2^(b+1))
  // gives floor(b log10 2) or one more) and set right by the comparison with 10^(e + 1) (a
  // double near it, which the rounding below may leave one place off; then it is scaled again).
  uint64_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int binary_exponent = static_cast<int>((bits >> 52) & 0x7FF) - 1023;  // a normal double
  // floor(b log10 2) for |b| < 1700, as 1262611 / 2^22 is log10 2 to 7 digits (an arithmetic
  // shift of a negative product rounds down).
  int e = (binary_exponent * 1262611) >> 22;
  e += magnitude >= kTenToThe[e + 1 + kTenToTheOffset] ? 1 : 0;
  Scaled scaled = scale_by_ten(magnitude, 10 - e);
  if (scaled.whole < kPowersOfTen[10] || scaled.whole >= kPowersOfTen[11]) {
    while (scaled.whole < kPowersOfTen[10]) scaled = scale_by_ten(magnitude, 10 - --e);
    while (scaled.whole >= kPowersOfTen[11]) scaled = scale_by_ten(magnitude, 10 - ++e);
  }
  uint64_t digits = static_cast<uint64_t>(scaled.rounded);
  if (digits == kPowersOfTen[11]) {
    digits = kPowersOfTen[10];
    ++e;
  }
  if (std::signbit(v)) *out++ = '-';
  const uint64_t first = digits / kPowersOfTen[10];
  *out++ = static_cast<char>('0' + first);
  *out++ = '.';
  out = put_ten_digits(out, digits - first * kPowersOfTen[10]);
  std::memcpy(out, kExponents[e - kLeastExponent], 4);
  return out + 4;
}

std::string fixed10(double v) {
  char text[kMaxFixedText];
  return std::string(text, put_fixed10(text, v));
}

std::string json_number(double v) {
  if (!std::isfinite(v)) return "null";
  char text[64];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, v);
  return std::string(text, r.ptr);
}

std::string text_field(const char* text) {
  if (text == nullptr) return "-";
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string tsv_field(const char* text, size_t length) {
  std::string out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    switch (text[i]) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default: out += text[i];
    }
  }
  return out;
}

std::string json_string(const char* text) {
  if (text == nullptr) return "null";
  std::string out = "\"";
  for (const char* p = text; *p != '\0'; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
      out += escaped;
    }
  }
  out += '"';
  return out;
}

Output::Output() : buffer_(1 << 20), capacity_(buffer_.size()) {}

Output::~Output() { flush(); }

void Output::write(const char* text, size_t length) {
  while (length > 0) {
    if (used_ == capacity_) drain();
    const size_t n = length < capacity_ - used_ ? length : capacity_ - used_;
    std::memcpy(buffer_.data() + used_, text, n);
    used_ += n;
    text += n;
    length -= n;
  }
}

void Output::write(const char* text) { write(text, std::strlen(text)); }

void Output::drain(bool more_to_come) {
  // An output larger than the buffer (a proteome's digest, the fragments of a file of peptides
  // are hundreds of megabytes) goes through a pipe that holds a whole buffer, where standard
  // output is one: one write a buffer instead of sixteen into the pipe's default 64 KiB. 1 MiB
  // is the most an unprivileged process may ask for by default; where the host refuses, the
  // pipe stays as it was. bench/digest_bench.sh's pxchem took 358 ms with it against 659 ms.
  if (more_to_come && !pipe_widened_) {
    pipe_widened_ = true;
#ifdef F_SETPIPE_SZ
    struct stat info;
    if (::fstat(STDOUT_FILENO, &info) == 0 && S_ISFIFO(info.st_mode)) {
      ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, static_cast<int>(capacity_));
    }
#endif
  }
  if (!write_all(STDOUT_FILENO, buffer_.data(), used_)) {
    const int error = errno;
    std::fprintf(stderr, "pxchem: cannot write the output: %s\n", std::strerror(error));
    std::_Exit(1);
  }
  used_ = 0;
}

void Output::flush() {
  if (used_ > 0) drain(false);
}

}  // namespace pxchem
