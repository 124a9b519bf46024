// The text conversions side by side: one row per kind of text, one column per conversion, so
// that each row shows where their rules for what they cannot convert differ. The tests run in
// the C locale, as the suite's programs do (they set none): its multibyte text is ASCII.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "common/text_conversion.h"

namespace ptxtest {
namespace {

using namespace std::string_literals;

TEST(TextConversion, EachConversionKeepsItsOwnRule) {
  // Wide text to narrow: narrow_text writes '?', narrow_name the code's own byte up to 255,
  // utf8_from_wide every Unicode code (U+FFFD past U+10FFFF). narrow_text converts the whole
  // string, NULs included; the others stop at the first NUL.
  const struct {
    const char* what;
    std::wstring wide;
    std::string text, name, utf8;
  } to_narrow[] = {
      {"ASCII", L"Oxidation", "Oxidation", "Oxidation", "Oxidation"},
      {"Latin-1 e-acute", L"Ac\u00e9tyl", "Ac?tyl", "Ac\xE9tyl", "Ac\xC3\xA9tyl"},
      {"a code above 255", L"\u20ac", "?", "?", "\xE2\x82\xAC"},
      {"a code above U+FFFF", L"\U0001F600", "?", "?", "\xF0\x9F\x98\x80"},
      {"a lone surrogate", std::wstring(1, static_cast<wchar_t>(0xD800)), "?", "?",
       "\xED\xA0\x80"},
      {"past U+10FFFF", std::wstring(1, static_cast<wchar_t>(0x110000)), "?", "?",
       "\xEF\xBF\xBD"},
      {"a negative code", std::wstring(1, static_cast<wchar_t>(-1)), "?", "?", "\xEF\xBF\xBD"},
      {"a NUL inside", L"a\0b"s, "a\0b"s, "a", "a"},
      {"empty", L"", "", "", ""},
  };
  for (const auto& row : to_narrow) {
    SCOPED_TRACE(row.what);
    errno = EDOM;
    EXPECT_EQ(narrow_text(row.wide), row.text);
    EXPECT_EQ(narrow_name(row.wide.c_str()), row.name);
    EXPECT_EQ(utf8_from_wide(row.wide.c_str()), row.utf8);
    EXPECT_EQ(errno, EDOM);
  }

  // Narrow text to wide: widen_name keeps every byte the locale cannot convert as its own code
  // (and narrow_name gives the bytes back), wide_from_utf8 gives U+FFFD for every byte that does
  // not start a well-formed UTF-8 sequence (an overlong form, an encoded surrogate, a code past
  // U+10FFFF, a cut sequence).
  const struct {
    const char* what;
    std::string bytes;
    std::wstring name, utf8;
  } to_wide[] = {
      {"ASCII", "Phospho", L"Phospho", L"Phospho"},
      {"Latin-1 e-acute", "\xE9", L"\u00e9", L"\ufffd"},
      {"UTF-8 e-acute", "\xC3\xA9", L"\u00c3\u00a9", L"\u00e9"},
      {"UTF-8 above U+FFFF", "\xF0\x9F\x98\x80", L"\u00f0\u009f\u0098\u0080", L"\U0001F600"},
      {"an overlong NUL", "\xC0\x80", L"\u00c0\u0080", L"\ufffd\ufffd"},
      {"an encoded surrogate", "\xED\xA0\x80", L"\u00ed\u00a0\u0080", L"\ufffd\ufffd\ufffd"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", L"\u00f4\u0090\u0080\u0080",
       L"\ufffd\ufffd\ufffd\ufffd"},
      {"a cut sequence", "\xE2\x82x", L"\u00e2\u0082x", L"\ufffd\ufffdx"},
      {"empty", "", L"", L""},
  };
  for (const auto& row : to_wide) {
    SCOPED_TRACE(row.what);
    errno = EDOM;
    EXPECT_EQ(widen_name(row.bytes.c_str()), row.name);
    EXPECT_EQ(narrow_name(widen_name(row.bytes.c_str()).c_str()), row.bytes);
    EXPECT_EQ(wide_from_utf8(row.bytes.c_str()), row.utf8);
    EXPECT_EQ(errno, EDOM);
  }

  // A null text is an empty one.
  EXPECT_EQ(narrow_name(nullptr), "");
  EXPECT_EQ(widen_name(nullptr), L"");
  EXPECT_EQ(utf8_from_wide(nullptr), "");
  EXPECT_EQ(wide_from_utf8(nullptr), L"");
}

TEST(TextConversion, PrintableTextKeepsPrintableAsciiAndWritesOtherBytesAsHex) {
  const struct {
    const char* what;
    std::string bytes, printable;
  } rows[] = {
      {"printable ASCII, space and tilde", " C2H5~", " C2H5~"},
      {"a tab and a Latin-1 byte", "C2\tH\xa0"s, "C2\\x09H\\xA0"},
      {"DEL and a UTF-8 sequence", "\x7f\xC3\xA9", "\\x7F\\xC3\\xA9"},
      {"a NUL inside", "a\0b"s, "a\\x00b"},
      {"empty", "", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(printable_text(row.bytes), row.printable);
    EXPECT_EQ(printable_text(row.bytes.data(), row.bytes.size()), row.printable);
  }
}

}  // namespace
}  // namespace ptxtest
