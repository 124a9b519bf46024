// The tool's texts: "%.10f" numbers against printf, JSON strings and the library's HTML messages
// as plain text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "tools/decimal_digits.h"
#include "tools/error_text.h"
#include "tools/text_output.h"

namespace {

std::string printf10(double v) {
  char text[512];
  std::snprintf(text, sizeof text, "%.10f", v);
  return text;
}

// The fast number text must be printf's, digit for digit, over every kind of value: masses,
// values at the rounding edge of the tenth decimal, huge, tiny and special values.
TEST(Fixed10, MatchesPrintf) {
  const double specials[] = {0.0,
                             -0.0,
                             1.0,
                             -1.0,
                             0.5,
                             0.00000000005,
                             0.00000000015,
                             0.000000000049999999,
                             1.00000000005,
                             2.00000000025,
                             28.0313001284,
                             18.0105646838,
                             1e15,
                             123456789012345678.0,
                             1e300,
                             -1e308,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
  for (double v : specials) {
    SCOPED_TRACE(printf10(v));
    EXPECT_EQ(pxchem::fixed10(v), printf10(v));
  }
  // The edges of the ways the text is made: 2^-11 (below it the product needs 128 bits), 1e-5,
  // 1e9 and 1e15, each with its neighbours.
  for (double edge : {0x1p-11, 1e-5, 1e9, 1e15}) {
    for (double v : {std::nextafter(edge, 0.0), edge, std::nextafter(edge, 2 * edge)}) {
      SCOPED_TRACE(printf10(v));
      EXPECT_EQ(pxchem::fixed10(v), printf10(v));
      EXPECT_EQ(pxchem::fixed10(-v), printf10(-v));
    }
  }
  std::mt19937_64 random(20261222);
  std::uniform_real_distribution<double> masses(0.0, 10000.0);
  for (int i = 0; i < 200000; ++i) {
    const double v = masses(random);
    ASSERT_EQ(pxchem::fixed10(v), printf10(v)) << i;
    // Values that sit exactly on a half of the tenth decimal in their shortest text.
    const double edge = std::round(v * 1e10) / 1e10 + 0.5e-10;
    ASSERT_EQ(pxchem::fixed10(edge), printf10(edge)) << i;
  }
  // Every five-digit half of the decimals, first and second, and whole parts of each length.
  for (int x = 0; x < 100000; ++x) {
    for (double v : {1.0 + x * 1e-5, 7.0 + x * 1e-10, x + 0.25}) {
      ASSERT_EQ(pxchem::fixed10(v), printf10(v)) << x;
    }
  }
  for (int i = 0; i < 200000; ++i) {
    uint64_t bits = random();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    ASSERT_EQ(pxchem::fixed10(v), printf10(v)) << bits;
  }
  // Whole parts of every length up to 10^15 at their edges, and the range's edges (2^-11, where
  // the rounding takes one word, and 1e9), with fractions on both sides of them.
  for (double power = 1.0; power <= 1e15; power *= 10.0) {
    for (double v : {power - 1.0, power, power + 0.75, power - 0.5, power * 0.999999}) {
      ASSERT_EQ(pxchem::fixed10(v), printf10(v)) << v;
    }
  }
  for (double v : {0x1p-11, std::nextafter(0x1p-11, 0.0), 1e-5, std::nextafter(1e-5, 0.0), 1e9,
                   std::nextafter(1e9, 0.0), std::nextafter(1e15, 0.0)}) {
    ASSERT_EQ(pxchem::fixed10(v), printf10(v)) << v;
  }
}

// Whole numbers as std::to_string writes them: every number below 10^5, both sides of each
// power of ten (the lengths the writer tells apart), and random ones of every size.
TEST(Unsigned, MatchesToString) {
  auto text = [](uint64_t v) {
    char out[pxchem::kMaxUnsignedText];
    return std::string(out, pxchem::put_unsigned(out, v));
  };
  for (uint64_t v = 0; v < 100000; ++v) ASSERT_EQ(text(v), std::to_string(v));
  for (uint64_t power = 10; power <= 1000000000000000000ull; power *= 10) {
    for (uint64_t v : {power - 1, power, power + 1}) ASSERT_EQ(text(v), std::to_string(v));
  }
  EXPECT_EQ(text(UINT64_MAX), std::to_string(UINT64_MAX));
  std::mt19937_64 random(20261225);
  for (int i = 0; i < 100000; ++i) {
    const uint64_t v = random() >> (random() % 64);
    ASSERT_EQ(text(v), std::to_string(v)) << v;
  }
}

// An input text as one TSV field: the four bytes that would break a row escaped, every other
// byte (NUL and other control bytes included) as it is.
TEST(TsvText, EscapesWhatBreaksARow) {
  const struct {
    std::string text, field;
  } cases[] = {
      {"", ""},
      {"PEPTIDEK", "PEPTIDEK"},
      {"\tGA\tK\t", "\\tGA\\tK\\t"},
      {"a\\b", "a\\\\b"},
      {"x\r\n", "x\\r\\n"},
      {std::string("A\0\x01" "B", 4), std::string("A\0\x01" "B", 4)},
      {"[+1.0]\t\t", "[+1.0]\\t\\t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(pxchem::tsv_field(c.text.data(), c.text.size()), c.field);
  }
}

TEST(JsonText, StringsAndNumbers) {
  EXPECT_EQ(pxchem::json_string(nullptr), "null");
  EXPECT_EQ(pxchem::json_string("Free Acid"), "\"Free Acid\"");
  EXPECT_EQ(pxchem::json_string("a\"b\\c\n\x7f\xe9"), "\"a\\\"b\\\\c\\u000A\\u007F\\u00E9\"");
  EXPECT_EQ(pxchem::json_number(-98), "-98");
  EXPECT_EQ(pxchem::json_number(71.0788), "71.0788");
  EXPECT_EQ(pxchem::json_number(std::nan("")), "null");
  EXPECT_EQ(pxchem::json_number(HUGE_VAL), "null");
}

// The library's messages are HTML fragments; on standard error they are plain text. Only the
// markup of the messages is removed: a text such as <elements> in a message stays.
TEST(PlainText, LibraryMessages) {
  const struct {
    const char* html;
    const char* text;
  } cases[] = {
      {"<br><b>ERROR:</b> Failed to open p/pxconfig.xml.\n<br>&nbsp;&nbsp;XML ErrorInfo: line#3 "
       "position 7 : bad\n",
       "ERROR: Failed to open p/pxconfig.xml.\nXML ErrorInfo: line#3 position 7 : bad"},
      {"<br><b>Error:</b> Modification '&lt;Ox&#39;&gt; &amp; &quot;x&quot;' is not defined in "
       "pxconfig.<br>Please see Peptorix Help.<br>",
       "Error: Modification '<Ox'> & \"x\"' is not defined in pxconfig.\nPlease see Peptorix Help."},
      {"\nFailure while reading <elements> section in msparams_dir_/pxconfig.xml",
       "Failure while reading <elements> section in msparams_dir_/pxconfig.xml"},
      {"\nThe element: Xx is not defined. \n<P>Please notify the server administrator. ",
       "The element: Xx is not defined.\nPlease notify the server administrator."},
      {"&#x41;&#66;&unknown; a < b &", "AB&unknown; a < b &"},
      {"<BR>caps<Br/>tags</B>", "caps\ntags"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.html);
    EXPECT_EQ(pxchem::plain_text(c.html), c.text);
  }
}

TEST(PlainText, DescribesCharactersForMessages) {
  EXPECT_EQ(pxchem::describe_char(','), "','");
  EXPECT_EQ(pxchem::describe_char('\t'), "a tab");
  EXPECT_EQ(pxchem::describe_char('\0'), "a NUL byte");
  EXPECT_EQ(pxchem::describe_char('\xa0'), "byte 0xA0");
}

}  // namespace
