// parse_formula and measure_formula: formula text into term lists.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "formula/formula.h"

namespace {

using Terms = std::vector<std::pair<std::string, int>>;

// Parses into storage of exactly the size measure_formula asks for, so that any write past it
// shows under AddressSanitizer.
Terms parse(const std::string& text) {
  int terms = -1, chars = -1;
  measure_formula(text.c_str(), &terms, &chars);
  std::vector<char> names(static_cast<size_t>(chars) + (chars == 0));
  std::vector<char*> symbols(static_cast<size_t>(terms) + (terms == 0));
  std::vector<int> counts(symbols.size());
  int n = -1;
  parse_formula(text.c_str(), names.data(), symbols.data(), counts.data(), &n);
  EXPECT_EQ(n, terms) << "measure_formula and parse_formula disagree on the terms";
  Terms out;
  size_t used = 0;
  for (int i = 0; i < n; ++i) {
    out.emplace_back(symbols[i], counts[i]);
    used += out.back().first.size() + 1;
  }
  EXPECT_EQ(used, static_cast<size_t>(chars)) << "measure_formula miscounts the symbol text";
  if (n > 0) {
    EXPECT_EQ(symbols[0], names.data()) << "symbols are stored from the buffer's start";
  }
  return out;
}

struct ParseCase {
  const char* text;
  Terms terms;
};

// The text form: terms, single spaces, optional counts, and where a formula ends.
const ParseCase kParseCases[] = {
    {"C2 H4 O1", {{"C", 2}, {"H", 4}, {"O", 1}}},
    {"H", {{"H", 1}}},
    {"C0", {{"C", 0}}},
    {"C-2 H3", {{"C", -2}, {"H", 3}}},
    {"C- H3", {{"C", 0}}},  // a sign without digits reads 0 and is not consumed: the text ends
    {"C-", {{"C", 0}}},
    {"C2 H4 C3", {{"C", 2}, {"H", 4}, {"C", 3}}},  // terms stay as written
    {"C1 C1", {{"C", 1}, {"C", 1}}},
    {"C2 H4 ", {{"C", 2}, {"H", 4}}},
    {"C2,H4", {{"C", 2}}},
    {"C+2", {{"C", 1}}},
    {"C2  H4", {{"C", 2}, {"", 1}, {"H", 4}}},
    {"2C", {{"", 2}}},
    {" C2", {{"", 1}, {"C", 2}}},
    {" ", {{"", 1}}},
    {"-5 C2", {{"", -5}, {"C", 2}}},
    {"", {}},
    {"c2", {{"c", 2}}},
    {"Hx4 Cx6 Se1", {{"Hx", 4}, {"Cx", 6}, {"Se", 1}}},
    {"Abcdefghij3 K", {{"Abcdefghij", 3}, {"K", 1}}},
    {"C2\tH4", {{"C", 2}}},
    {"C2 \xC3\x84"
     "1",
     {{"C", 2}, {"", 1}}},  // letters are ASCII letters only
    {"C007 H", {{"C", 7}, {"H", 1}}},
};

TEST(ParseFormula, WorkedExamples) {
  for (const ParseCase& c : kParseCases) {
    SCOPED_TRACE(std::string("formula '") + c.text + "'");
    EXPECT_EQ(parse(c.text), c.terms);
  }
}

// Counts at the 32-bit limits are read exactly; beyond them parse_formula refuses the formula
// (count_range_test.cpp), and measure_formula measures it as it would any other.
TEST(ParseFormula, CountsAtThe32BitLimits) {
  const ParseCase cases[] = {
      {"C2147483647 H1", {{"C", INT_MAX}, {"H", 1}}},
      {"C-2147483648 H1", {{"C", INT_MIN}, {"H", 1}}},
      {"C0000000000000000002147483647", {{"C", INT_MAX}}},
      {"C-0000000000000000002147483648", {{"C", INT_MIN}}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(std::string("formula '") + c.text + "'");
    EXPECT_EQ(parse(c.text), c.terms);
  }
  for (const char* text : {"C2147483648 H1", "C-99999999999999999999999999 H2"}) {
    SCOPED_TRACE(text);
    errno = 0;
    int terms = 0, chars = 0;
    measure_formula(text, &terms, &chars);
    EXPECT_EQ(terms, 2);
    EXPECT_EQ(chars, 4);
    EXPECT_EQ(errno, 0) << "measuring leaves errno alone";
  }
}

}  // namespace
