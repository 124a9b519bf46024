// Counts outside the 32-bit range: refused by every operation that takes counts from a text,
// with the formula named, observed from outside (exact bytes, exit status 1).
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "formula/element_fixture.h"
#include "formula/formula.h"
#include "support/child_process.h"
#include "support/expected_texts.h"

namespace {

using ptxtest::CTestElementTable;

std::string count_message(const std::string& symbol, const std::string& formula_html) {
  return ptxtest::kErrorBanner + "\nThe count of the element " + symbol +
         " is outside the range of a 32-bit count. The element was present in the formula: " +
         formula_html + "." + ptxtest::kPleaseNotify;
}

std::string sum_message(const std::string& symbol, const std::string& formula_html) {
  return ptxtest::kErrorBanner + "\nThe sum of the counts of the element " + symbol +
         " is outside the range of a 32-bit count. The element was present in the formula: " +
         formula_html + "." + ptxtest::kPleaseNotify;
}

enum Route { kParse, kList, kMonoisotopic, kAverage, kCombine };
const char* const kRouteNames[] = {"parse_formula", "formula_to_multiplier_list",
                                   "formula_monoisotopic_mass", "formula_average_mass",
                                   "combine_formulas"};

void run_route(Route route, const char* formula) {
  switch (route) {
    case kParse: {
      int terms = 0, chars = 0;
      measure_formula(formula, &terms, &chars);
      std::vector<char> names(static_cast<size_t>(chars) + 1);
      std::vector<char*> symbols(static_cast<size_t>(terms) + 1);
      std::vector<int> counts(symbols.size());
      parse_formula(formula, names.data(), symbols.data(), counts.data(), &terms);
      break;
    }
    case kList:
      formula_to_multiplier_list(formula);
      break;
    case kMonoisotopic:
      formula_monoisotopic_mass(formula);
      break;
    case kAverage:
      formula_average_mass(formula);
      break;
    case kCombine:
      combine_formulas("H2", formula);
      break;
  }
}

struct RangeCase {
  const char* formula;
  std::vector<Route> routes;
  std::string expected;
};

const std::vector<Route> kEveryRoute = {kParse, kList, kMonoisotopic, kAverage, kCombine};
const std::vector<Route> kSummingRoutes = {kList, kMonoisotopic, kAverage};

// One count past either limit, and far past; the formula escaped in the message.
const RangeCase kRangeCases[] = {
    {"C99999999999", kEveryRoute, count_message("C", "C99999999999")},
    {"C2147483648 H1", kEveryRoute, count_message("C", "C2147483648 H1")},
    {"H2 C-2147483649", kEveryRoute, count_message("C", "H2 C-2147483649")},
    {"H2 Se-99999999999999999999999999 O1", kEveryRoute,
     count_message("Se", "H2 Se-99999999999999999999999999 O1")},
    {"N00000000004294967296 &<", kEveryRoute, count_message("N", "N00000000004294967296 &amp;&lt;")},
    // Each term fits, their sum does not: only the operations that add the terms refuse it.
    {"C2147483647 C1", kSummingRoutes, sum_message("C", "C2147483647 C1")},
    {"C-2147483648 H1 C-1", kSummingRoutes, sum_message("C", "C-2147483648 H1 C-1")},
    {"H1 C1 O2 C2147483647", kSummingRoutes, sum_message("C", "H1 C1 O2 C2147483647")},
};

TEST(CountRange, OutOfRangeCountsAreRefused) {
  CTestElementTable table({{"C", 12.0, 12.0107},
                           {"H", 1.0078250321, 1.00794},
                           {"N", 14.0030740052, 14.0067},
                           {"O", 15.9949146221, 15.9994},
                           {"Se", 79.9165213, 78.971}});
  table.publish();
  for (const RangeCase& c : kRangeCases) {
    for (const Route route : c.routes) {
      SCOPED_TRACE(std::string("formula '") + c.formula + "' through " + kRouteNames[route]);
      // errno stays as it was: the message carries no system text of the reading's own.
      const ptxtest::ChildResult r = ptxtest::run_in_child([&] {
        errno = 0;
        run_route(route, c.formula);
      });
      EXPECT_EQ(r.exit_status, 1);
      EXPECT_EQ(r.out, c.expected);
    }
  }
}

// The refusal comes where the reading meets the count: an undefined symbol read before it is
// reported first, text after where reading stops is not read at all.
TEST(CountRange, OnlyWhatIsReadIsRefused) {
  CTestElementTable table(ptxtest::chnos());
  table.publish();
  ptxtest::ChildResult r = ptxtest::run_in_child([] {
    errno = 0;
    formula_monoisotopic_mass("Xx1 C99999999999");
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out.substr(0, 24), "\n<BR>temp_element: Xx\nER");
  EXPECT_EQ(formula_monoisotopic_mass("C2,C99999999999"), 24.0);
  EXPECT_EQ(formula_read_length("C99999999999 H1"), 15u);
}

}  // namespace
