// combine_formulas and term_list_to_formula: adding formulas and printing them, and the limits
// of their storage.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "common/fatal_error.h"
#include "formula/formula.h"
#include "support/child_process.h"
#include "support/expected_texts.h"

namespace {

struct CombineCase {
  const char* a;
  const char* b;
  const char* sum;
};

// The worked examples: a's order first, cancelling terms dropped, case-sensitive symbols,
// terms of one operand never merged with each other, terms without letters kept.
const CombineCase kCombineCases[] = {
    {"C2 H4", "H2 O", "C2 H6 O1"},
    {"H2 O", "C2 H4", "H6 O1 C2"},
    {"C2 H4", "H-4", "C2"},
    {"H2 O", "", "H2 O1"},
    {"", "", ""},
    {"C1 C2", "C3", "C4 C2"},
    {"", "H1 H2", "H1 H2"},
    {"C2 H4", "c1", "C2 H4 c1"},
    {"C0", "H1", "H1"},
    {" C2", "H1", "1 C2 H1"},
    {"C2,H4", "H1", "C2 H1"},
    {"Xx1 Yyyy2", "Yyyy-2 Q1", "Xx1 Q1"},  // symbols need not be in the element table
    {"C- H3", "C1", "C1"},
    {"C2147483646", "C1", "C2147483647"},
    {"C-2147483647", "C-1", "C-2147483648"},
};

TEST(CombineFormulas, WorkedExamples) {
  for (const CombineCase& c : kCombineCases) {
    SCOPED_TRACE(std::string("'") + c.a + "' plus '" + c.b + "'");
    EXPECT_STREQ(combine_formulas(c.a, c.b), c.sum);
  }
}

TEST(TermListToFormula, PrintsTheTermsWithCounts) {
  const char* symbols[] = {"C", "H", "O"};
  const int counts[] = {2, 0, 1};
  EXPECT_STREQ(term_list_to_formula(3, counts, symbols), "C2 O1");
  const int negative[] = {INT_MIN, 1, 0};
  EXPECT_STREQ(term_list_to_formula(3, negative, symbols), "C-2147483648 H1");
  const int zeros[] = {0, 0, 0};
  EXPECT_STREQ(term_list_to_formula(3, zeros, symbols), "");
  EXPECT_STREQ(term_list_to_formula(0, counts, symbols), "");
}

// One result buffer: a second call replaces what the first returned, and a result can be fed
// back in as an operand.
TEST(CombineFormulas, SecondCallReplacesTheResult) {
  const char* first = combine_formulas("C2", "H4");
  EXPECT_STREQ(first, "C2 H4");
  const char* second = combine_formulas("O1", "");
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "O1");
  EXPECT_STREQ(combine_formulas(combine_formulas("C2", "H4"), "H-1 O1"), "C2 H3 O1");
  const char* symbols[] = {"N"};
  const int counts[] = {5};
  EXPECT_EQ(term_list_to_formula(1, counts, symbols), first);
  EXPECT_STREQ(first, "N5");
}

// Distinct letter-only symbols: A, B, ..., Z, Ba, Bb, ...
std::string symbol_number(int i) {
  std::string s(1, static_cast<char>('A' + i % 26));
  for (i /= 26; i > 0; i /= 26) s += static_cast<char>('a' + i % 26);
  return s;
}

std::string terms(int first, int n, int count) {
  std::string text;
  for (int i = first; i < first + n; ++i) {
    if (!text.empty()) text += ' ';
    text += symbol_number(i) + std::to_string(count);
  }
  return text;
}

// The classic working storage holds 100 terms and 1,000 characters of symbol text per operand
// and 100 terms in the sum; larger operands get storage of their size, with the same result.
TEST(CombineFormulas, OperandsAtAndPastTheClassicStorage) {
  for (int n : {100, 101, 250}) {
    SCOPED_TRACE(std::to_string(n) + " terms");
    EXPECT_EQ(combine_formulas(terms(0, n, 1).c_str(), ""), terms(0, n, 1));
    EXPECT_EQ(combine_formulas("", terms(0, n, 1).c_str()), terms(0, n, 1));
    EXPECT_EQ(combine_formulas(terms(0, n, 2).c_str(), terms(0, n, -1).c_str()), terms(0, n, 1));
    // The sum: n - 50 terms from a, 50 more from b.
    EXPECT_EQ(combine_formulas(terms(0, n - 50, 1).c_str(), terms(n - 50, 50, 1).c_str()),
              terms(0, n, 1));
  }
  // Symbol text of 1,000 and 1,001 characters (one terminator per symbol), mostly in a term
  // whose count cancels, so that the result stays short.
  for (int letters : {997, 998}) {
    SCOPED_TRACE(std::to_string(letters + 3) + " characters of symbol text");
    const std::string big(static_cast<size_t>(letters), 'Q');
    const std::string a = big + "3 C1";
    int n = 0, chars = 0;
    measure_formula(a.c_str(), &n, &chars);
    EXPECT_EQ(chars, letters + 3);
    EXPECT_STREQ(combine_formulas(a.c_str(), (big + "-3 H2").c_str()), "C1 H2");
    EXPECT_STREQ(combine_formulas((big + "-3 H2").c_str(), a.c_str()), "H2 C1");
  }
}

// Operands of 100,000 terms: the result is the same as for small ones, and comes in well under
// a second (every pair of terms compared took over 40 s).
TEST(CombineFormulas, VeryLargeOperands) {
  constexpr int kTerms = 100000;
  const std::string up = terms(0, kTerms, 3);
  const std::string down = terms(0, kTerms, -3);
  EXPECT_STREQ(combine_formulas(up.c_str(), down.c_str()), "");
  // Reversed order, one term left over from each side.
  std::string b;
  for (int i = kTerms - 1; i >= 1; --i) b += symbol_number(i) + "-3 ";
  b += "Zzzz1";
  EXPECT_EQ(std::string(combine_formulas(up.c_str(), b.c_str())), "A3 Zzzz1");
}

const std::string& kBanner = ptxtest::kErrorBanner;
const std::string& kNotify = ptxtest::kPleaseNotify;

// The result holds 999 characters and its terminator; a longer text is refused, whole.
TEST(CombineFormulas, ResultAtAndPastItsBuffer) {
  const std::string one(998, 'Q');  // 'QQ...Q1': 999 characters
  EXPECT_EQ(std::string(combine_formulas((one + "1").c_str(), "")), one + "1");
  const std::string two(995, 'R');  // 'RR...R1 B1': 999 characters
  EXPECT_EQ(std::string(combine_formulas((two + "1").c_str(), "B1")), two + "1 B1");

  const struct {
    std::string a, b, message;
  } cases[] = {
      {one + "Q1", "",
       "\nThe formula text is longer than 999 characters: the term " + one +
           "Q1 (term 1 of 1) does not fit." + kNotify},
      {two + "R1", "B1",
       std::string("\nThe formula text is longer than 999 characters: the term B1 (term 2 of 2) "
                   "does not fit.") +
           kNotify},
      {"Q" + std::string(996, 'q') + "100", "",
       "\nThe formula text is longer than 999 characters: the term Q" + std::string(996, 'q') +
           "100 (term 1 of 1) does not fit." + kNotify},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("a of " + std::to_string(c.a.size()) + " characters");
    ptxtest::ChildResult r = ptxtest::run_in_child([&] {
      errno = 0;
      combine_formulas(c.a.c_str(), c.b.c_str());
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, kBanner + c.message);
  }
  // The same limit through term_list_to_formula, with a symbol that needs escaping.
  ptxtest::ChildResult r = ptxtest::run_in_child([] {
    errno = 0;
    const std::string long_symbol(998, '<');
    const char* symbols[] = {long_symbol.c_str()};
    const int counts[] = {12};
    term_list_to_formula(1, counts, symbols);
  });
  EXPECT_EQ(r.exit_status, 1);
  const std::string head =
      std::string(kBanner) +
      "\nThe formula text is longer than 999 characters: the term &lt;&lt;&lt;";
  EXPECT_EQ(r.out.substr(0, head.size()), head);
}

// A sum outside the 32-bit range is refused rather than wrapped.
TEST(CombineFormulas, CountOverflowIsRefused) {
  const struct {
    const char* a;
    const char* b;
    const char* symbol;
    const char* a_html;
  } cases[] = {{"C2147483647", "C1", "C", "C2147483647"},
               {"H1 C-2147483648", "C-1", "C", "H1 C-2147483648"},
               {"1 <&", "2147483647", "", "1 &lt;&amp;"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.a + "' plus '" + c.b + "'");
    ptxtest::ChildResult r = ptxtest::run_in_child([&] {
      errno = 0;
      combine_formulas(c.a, c.b);
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, std::string(kBanner) + "\nThe count of the element " + c.symbol +
                         " in the sum of the formulas " + c.a_html + " and " + c.b +
                         " is outside the range of a 32-bit count." + kNotify);
  }
}

}  // namespace
