// formula_to_multiplier_list: formula text into one count per element of the table, and the
// undefined-element failure observed from outside.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "chemconfig/element_table.h"
#include "common/fatal_error.h"
#include "formula/element_fixture.h"
#include "formula/formula.h"
#include "support/child_process.h"
#include "support/expected_texts.h"

namespace {

using ptxtest::CTestElementTable;
using Counts = std::map<std::string, int>;

// The list as symbol -> count for the non-zero entries, read through the table's positions.
std::vector<int> list_of(const char* formula) {
  int* list = formula_to_multiplier_list(formula);
  std::vector<int> out(list, list + formula_elements.count);
  checked_free(list, "test");
  return out;
}

std::vector<int> expected_list(const CTestElementTable& table, const Counts& counts) {
  std::vector<int> out(static_cast<size_t>(formula_elements.count), 0);
  for (const auto& [symbol, n] : counts) out[static_cast<size_t>(table.position(symbol))] = n;
  return out;
}

struct ListCase {
  const char* formula;
  Counts counts;
};

// The worked examples, with a table that defines C, H, N, O and S.
const ListCase kListCases[] = {
    {"C2 H4 O1", {{"C", 2}, {"H", 4}, {"O", 1}}},
    {"H", {{"H", 1}}},
    {"C0", {}},
    {"C-2 H3", {{"C", -2}, {"H", 3}}},
    {"C- H3", {}},  // C 0, and the text ends at the unconsumed '-'
    {"C2 H4 C3", {{"C", 5}, {"H", 4}}},
    {"C2 H4 ", {{"C", 2}, {"H", 4}}},
    {"C2,H4", {{"C", 2}}},
    {"C+2", {{"C", 1}}},
    {"C2  H4", {{"C", 2}, {"H", 4}}},
    {"2C", {}},
    {"-5 C2", {}},
    {" C2", {{"C", 2}}},
    {"", {}},
    {"N1 S1 O-1 H", {{"N", 1}, {"S", 1}, {"O", -1}, {"H", 1}}},
    {"C2147483647 H1", {{"C", INT_MAX}, {"H", 1}}},
    {"C-2147483648", {{"C", INT_MIN}}},
};

// A symbol written in several terms gets the sum of their counts, wherever the terms stand.
const ListCase kRepeatedCases[] = {
    {"C1 C1", {{"C", 2}}},
    {"C6 H12 O6 C1", {{"C", 7}, {"H", 12}, {"O", 6}}},
    {"C2 H4 C1", {{"C", 3}, {"H", 4}}},
    {"H2 C1 H-2", {{"C", 1}}},
    {"C C C", {{"C", 3}}},
    {"C0 C-3 N1 C5", {{"C", 2}, {"N", 1}}},
    {"C2147483646 C1", {{"C", INT_MAX}}},
    {"C-2147483647 C-1", {{"C", INT_MIN}}},
    {"C2147483647 C-2147483648", {{"C", -1}}},
    {"C2 H4 C3,C9", {{"C", 5}, {"H", 4}}},  // the term after the comma is not read
};

TEST(MultiplierList, WorkedExamples) {
  CTestElementTable table(ptxtest::chnos());
  table.publish();
  for (const ListCase& c : kListCases) {
    SCOPED_TRACE(std::string("formula '") + c.formula + "'");
    EXPECT_EQ(list_of(c.formula), expected_list(table, c.counts));
  }
}

TEST(MultiplierList, RepeatedSymbolsAreSummed) {
  CTestElementTable table(ptxtest::chnos());
  table.publish();
  for (const ListCase& c : kRepeatedCases) {
    SCOPED_TRACE(std::string("formula '") + c.formula + "'");
    EXPECT_EQ(list_of(c.formula), expected_list(table, c.counts));
  }
}

TEST(MultiplierList, EachCallReturnsAFreshList) {
  CTestElementTable table(ptxtest::chnos());
  table.publish();
  int* first = formula_to_multiplier_list("C2");
  int* second = formula_to_multiplier_list("H3");
  EXPECT_NE(first, second);
  EXPECT_EQ(first[table.position("C")], 2);
  EXPECT_EQ(second[table.position("C")], 0);
  checked_free(first, "test");
  checked_free(second, "test");
}

// A symbol defined twice: every matching position reads the count anew where the text stands,
// so the first one consumes the number and the next reads what follows it; each position sums
// what it reads over the terms.
TEST(MultiplierList, DuplicateSymbolsReadTheCountAnew) {
  CTestElementTable table(
      {{"C", 12.0, 12.0}, {"H", 1.0, 1.0}, {"C", 13.0, 13.0}, {"O", 16.0, 16.0}});
  table.publish();
  const struct {
    const char* formula;
    std::vector<int> list;
  } cases[] = {
      {"C2 H4", {2, 4, 1, 0}},
      {"C2-3 H4", {2, 4, -3, 0}},  // the second C reads the "-3" that
                                   // the first left
      {"C2 H4 C5", {7, 4, 2, 0}},
      {"C", {1, 0, 1, 0}},
      {"C- O1", {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("formula '") + c.formula + "'");
    EXPECT_EQ(list_of(c.formula), c.list);
  }
}

// Symbols are compared whole, whatever their length: the classic three letters, one past it,
// and around the index's eight-letter packing.
TEST(MultiplierList, LongSymbolsAreComparedWhole) {
  CTestElementTable table({{"C", 12.0, 12.0},
                           {"Xaa", 1.0, 1.0},
                           {"Xaaa", 2.0, 2.0},
                           {"Abcdefgh", 3.0, 3.0},
                           {"Abcdefghi", 4.0, 4.0},
                           {"Abcdefghijklmnopqrstuvwxyz", 5.0, 5.0}});
  table.publish();
  const struct {
    const char* formula;
    std::vector<int> list;
  } cases[] = {
      {"Xaa3", {0, 3, 0, 0, 0, 0}},
      {"Xaaa4 C1", {1, 0, 4, 0, 0, 0}},
      {"Abcdefgh2 Abcdefghi3", {0, 0, 0, 2, 3, 0}},
      {"Abcdefghijklmnopqrstuvwxyz-7", {0, 0, 0, 0, 0, -7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("formula '") + c.formula + "'");
    EXPECT_EQ(list_of(c.formula), c.list);
  }
}

// formula_read_extent looks symbols up as the weighing resolves them: whole runs of letters,
// compared whole and case-sensitively, at any length (packed keys up to 8 letters, hashed keys
// beyond).
TEST(MultiplierList, ReadExtentResolvesSymbolsAsTheWeighingDoes) {
  CTestElementTable table({{"C", 12.0, 12.0}, {"Xaa", 1.0, 1.0}, {"Abcdefghi", 4.0, 4.0}});
  table.publish();
  const struct {
    const char* text;
    size_t undefined, undefined_length;  // 0, 0: every symbol read is defined
  } cases[] = {
      {"C", 0, 0},          {"C2 Xaa3", 0, 0},   {"Abcdefghi1", 0, 0}, {"C2 Xa", 3, 2},
      {"Xaaa4", 0, 4},      {"c", 0, 1},         {"C Abcdefgh", 2, 8}, {"Abcdefghij2", 0, 10},
      {"CH", 0, 2},         {"Xaa Xa C", 4, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    size_t undefined = 99, undefined_length = 99;
    EXPECT_EQ(formula_read_extent(c.text, &undefined, &undefined_length), std::strlen(c.text));
    EXPECT_EQ(undefined, c.undefined);
    EXPECT_EQ(undefined_length, c.undefined_length);
  }
}

// Null symbols, empty ones and symbols with other characters than letters never match a term.
TEST(MultiplierList, SymbolsNoTermCanNameAreSkipped) {
  CTestElementTable table({{"C", 12.0, 12.0}, {"N", 0, 0}, {"", 0, 0}, {"H2", 0, 0}, {"H", 1, 1}});
  table.symbols()[1] = nullptr;
  table.publish();
  EXPECT_EQ(list_of("H2 C1"), (std::vector<int>{1, 0, 0, 0, 2}));
  EXPECT_EQ(list_of(" C2"), (std::vector<int>{2, 0, 0, 0, 0}));
}

// The index follows the formula element list when a new table is published, and when the
// count changes under the same symbols.
TEST(MultiplierList, FollowsANewlyPublishedTable) {
  CTestElementTable first({{"C", 12.0, 12.0}, {"H", 1.0, 1.0}});
  CTestElementTable second({{"H", 1.0, 1.0}, {"O", 16.0, 16.0}, {"C", 12.0, 12.0}});
  first.publish();
  EXPECT_EQ(list_of("H2 C1"), (std::vector<int>{1, 2}));
  second.publish();
  EXPECT_EQ(list_of("H2 C1 O3"), (std::vector<int>{2, 3, 1}));
  formula_elements.count = 2;  // same symbols array, shorter table: C is gone
  EXPECT_EQ(list_of("H2 O3"), (std::vector<int>{2, 3}));
  ptxtest::ChildResult r = ptxtest::run_in_child([] { list_of("C1"); });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out.substr(0, 22), "\n<BR>temp_element: C\nE");
}

const std::string& kBanner = ptxtest::kErrorBanner;
const std::string& kNotify = ptxtest::kPleaseNotify;

std::string undefined_output(const std::string& symbol, const std::string& file_html,
                             const std::string& formula_html) {
  return "\n<BR>temp_element: " + symbol + kBanner + "\nThe element: " + symbol +
         " is not defined in the file " + file_html +
         ". The element was present in the formula: " + formula_html + "." + kNotify;
}

struct UndefinedCase {
  const char* formula;
  const char* file_name;
  std::string expected;
};

// An undefined symbol: the diagnostic line, then the banner and the message, exit status 1.
// The outside values (symbol, file name, formula) are HTML-escaped in the message; the
// message's own markup is not.
const UndefinedCase kUndefinedCases[] = {
    {"C2 Xx1", "", undefined_output("Xx", "", "C2 Xx1")},
    {"c2", "", undefined_output("c", "", "c2")},
    {"Xaab1 C1", "", undefined_output("Xaab", "", "Xaab1 C1")},  // four letters, named whole
    {"C2 H4 Qwertyuiopasdf5", "", undefined_output("Qwertyuiopasdf", "", "C2 H4 Qwertyuiopasdf5")},
    {"Cx6 C-6", "", undefined_output("Cx", "", "Cx6 C-6")},
    {"C2 Xx1 <b>&'\"", "elements<1>&.xml",
     undefined_output("Xx", "elements&lt;1&gt;&amp;.xml", "C2 Xx1 &lt;b&gt;&amp;&#39;&quot;")},
};

TEST(MultiplierList, UndefinedElementEndsTheProcess) {
  CTestElementTable table(ptxtest::chnos());
  table.publish();
  for (const UndefinedCase& c : kUndefinedCases) {
    SCOPED_TRACE(std::string("formula '") + c.formula + "'");
    // Through the list, and through the mass route, which must fail the same way.
    for (int route = 0; route < 2; ++route) {
      ptxtest::ChildResult r = ptxtest::run_in_child([&] {
        element_file_name = c.file_name;
        errno = 0;
        if (route == 0) {
          formula_to_multiplier_list(c.formula);
        } else {
          formula_monoisotopic_mass(c.formula);
        }
      });
      EXPECT_EQ(r.exit_status, 1) << "route " << route;
      EXPECT_EQ(r.out, c.expected) << "route " << route;
    }
  }
}

// With an empty table every symbol is undefined; the empty formula still gives no list.
TEST(MultiplierList, EmptyTable) {
  CTestElementTable table({});
  table.publish();
  int* list = formula_to_multiplier_list("");
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(formula_to_numeric("", nullptr), 0.0);
  EXPECT_EQ(formula_to_numeric("2 -3", nullptr), 0.0);
  ptxtest::ChildResult r = ptxtest::run_in_child([] {
    errno = 0;
    formula_to_multiplier_list("H");
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out, undefined_output("H", "", "H"));
}

// A symbol longer than the message buffer: the diagnostic line carries it whole, the message
// is cut to the buffer.
TEST(MultiplierList, UndefinedSymbolLongerThanTheMessage) {
  CTestElementTable table(ptxtest::chnos());
  table.publish();
  const std::string symbol(3000, 'Q');
  const std::string formula = "C1 " + symbol + "2";
  ptxtest::ChildResult r = ptxtest::run_in_child([&] {
    errno = 0;
    formula_to_multiplier_list(formula.c_str());
  });
  EXPECT_EQ(r.exit_status, 1);
  const std::string before = "\n<BR>temp_element: " + symbol + kBanner;
  EXPECT_EQ(r.out.substr(0, before.size() + 17), before + "\nThe element: QQQ");
  EXPECT_EQ(r.out.size(), before.size() + kErrorMessageSize - 1);
}

}  // namespace
