// formula_to_numeric and the masses: the sum over the table, exactly as a full multiplier list
// gives it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "chemconfig/element_table.h"
#include "common/fatal_error.h"
#include "formula/element_fixture.h"
#include "formula/formula.h"

namespace {

using ptxtest::CTestElementTable;

// The sum as the multiplier list defines it: every position, from 0 upward.
double reference_numeric(const char* formula, const double* values) {
  int* list = formula_to_multiplier_list(formula);
  double sum = 0.0;
  for (int i = 0; i < formula_elements.count; ++i) sum += static_cast<double>(list[i]) * values[i];
  checked_free(list, "test");
  return sum;
}

bool same_value(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string ten_places(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10f", v);
  return text;
}

TEST(FormulaMass, MonoisotopicMassOfEthylene) {
  CTestElementTable table(ptxtest::chnos());
  table.publish();
  EXPECT_EQ(ten_places(formula_monoisotopic_mass("C2 H4")), "28.0313001284");
  EXPECT_EQ(ten_places(formula_average_mass("C2 H4")),
            ten_places(2 * 12.0107358968 + 4 * 1.0079407541));
  EXPECT_EQ(get_mass_function(), &formula_monoisotopic_mass);
  EXPECT_EQ(ten_places(get_mass_function()("C2 H4")), "28.0313001284");
}

TEST(FormulaMass, EmptyFormulaWeighsNothing) {
  CTestElementTable table(ptxtest::chnos());
  table.publish();
  EXPECT_EQ(formula_monoisotopic_mass(""), 0.0);
  EXPECT_EQ(formula_average_mass(""), 0.0);
  EXPECT_EQ(formula_monoisotopic_mass("2C"), 0.0);
  EXPECT_FALSE(std::signbit(formula_monoisotopic_mass("C0 H-0")));
}

// Every term of a symbol counts: glucose plus one carbon weighs as C7 H12 O6.
TEST(FormulaMass, RepeatedSymbolsWeighTheirSum) {
  CTestElementTable table(ptxtest::chnos());
  table.publish();
  EXPECT_EQ(formula_monoisotopic_mass("C1 C1"), 24.0);
  EXPECT_EQ(ten_places(formula_monoisotopic_mass("C6 H12 O6 C1")), "192.0633881178");
  EXPECT_EQ(formula_monoisotopic_mass("C6 H12 O6 C1"), formula_monoisotopic_mass("C7 H12 O6"));
  EXPECT_EQ(formula_average_mass("H2 O1 C6 H10 O5"), formula_average_mass("C6 H12 O6"));
  EXPECT_EQ(formula_monoisotopic_mass("C2 H4 C-2 H-4"), 0.0);
}

// An 80-element table like the benchmark's, with a duplicate symbol, and values of very
// different size so that the order of the additions shows in the last bits.
std::vector<ptxtest::TestElement> wide_table() {
  std::vector<ptxtest::TestElement> t = ptxtest::chnos();
  t.push_back({"Cx", 13.00335483507, 13.00335483507});
  t.push_back({"Nx", 15.00010889888, 15.00010889888});
  t.push_back({"C", 12.5, 12.6});  // duplicate: the second C reads the text after the first's count
  for (int i = 0; static_cast<int>(t.size()) < 80; ++i) {
    std::string symbol = {static_cast<char>('A' + i % 26), static_cast<char>('a' + i / 26),
                          static_cast<char>('q' + i % 7)};
    const double scale = (i % 3 == 0) ? 1e-9 : (i % 3 == 1) ? 1.0 : 1e7;
    t.push_back({symbol, scale * (1.0 + i / 7.0), scale * (1.3 + i / 11.0)});
  }
  return t;
}

std::vector<std::string> generated_formulas(const std::vector<ptxtest::TestElement>& table) {
  std::vector<std::string> out = {"", "C2 H4", "C2-3 H4", "C2 C3 C-4", " C2  H4 ", "H1 2C", "C+2"};
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int f = 0; f < 3000; ++f) {
    std::string text;
    const int terms = 1 + static_cast<int>(next() % 9);
    for (int t = 0; t < terms; ++t) {
      if (t > 0) text += (next() % 17 == 0) ? "  " : " ";
      text += table[next() % table.size()].symbol;
      switch (next() % 6) {
        case 0:
          break;
        case 1:
          text += "-";
          break;
        case 2:
          text += std::to_string(static_cast<int>(next() % 2000000) - 1000000);
          break;
        default:
          text += std::to_string(next() % 40);
          break;
      }
    }
    out.push_back(text);
  }
  return out;
}

// The route without a list adds the same products in the same order: equal to the last bit.
TEST(FormulaMass, SameBitsAsTheFullList) {
  const std::vector<ptxtest::TestElement> elements = wide_table();
  CTestElementTable table(elements);
  table.publish();
  for (const std::string& f : generated_formulas(elements)) {
    SCOPED_TRACE("formula '" + f + "'");
    const double fast = formula_monoisotopic_mass(f.c_str());
    const double full = reference_numeric(f.c_str(), formula_elements.monoisotopic_mass);
    ASSERT_TRUE(same_value(fast, full)) << fast << " vs " << full;
    ASSERT_TRUE(same_value(formula_average_mass(f.c_str()),
                           reference_numeric(f.c_str(), formula_elements.average_mass)));
    // The weighing with its reading, as pxchem uses it: the same bits.
    const FormulaReading r = formula_read_mass(f.c_str(), formula_elements.monoisotopic_mass);
    ASSERT_TRUE(same_value(r.mass, full));
  }
}

// A value that is not finite makes every sum over the table NaN or infinite, named or not.
TEST(FormulaMass, NonFiniteValuesPoisonTheSumAsTheListDoes) {
  const std::vector<ptxtest::TestElement> elements = wide_table();
  for (double bad :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()}) {
    CTestElementTable table(elements);
    table.mono()[40] = bad;
    table.publish();
    for (const char* f : {"", "C2 H4", "C2 H4 O1", "H1 2C"}) {
      SCOPED_TRACE(std::string("formula '") + f + "' with " + std::to_string(bad));
      const double fast = formula_to_numeric(f, formula_elements.monoisotopic_mass);
      EXPECT_TRUE(same_value(fast, reference_numeric(f, formula_elements.monoisotopic_mass)));
    }
    const std::string named = elements[40].symbol + "1 C1";
    EXPECT_TRUE(same_value(formula_monoisotopic_mass(named.c_str()),
                           reference_numeric(named.c_str(), formula_elements.monoisotopic_mass)));
  }
}

// Exchanging the data of two entries while the symbols stay (as swap_element_data does):
// the masses follow the data.
TEST(FormulaMass, FollowsDataExchangedUnderTheSameSymbols) {
  const std::vector<ptxtest::TestElement> elements = wide_table();
  CTestElementTable table(elements);
  table.publish();
  const int n = table.position("N");
  const int nx = table.position("Nx");
  const int o = table.position("O");
  const double before = formula_monoisotopic_mass("O2 N1");
  std::swap(table.mono()[n], table.mono()[nx]);
  EXPECT_EQ(formula_monoisotopic_mass("O2 N1"), elements[nx].mono + 2 * elements[o].mono);
  EXPECT_EQ(formula_monoisotopic_mass("Nx1"), elements[n].mono);
  std::swap(table.mono()[n], table.mono()[nx]);
  EXPECT_EQ(formula_monoisotopic_mass("O2 N1"), before);
}

TEST(FormulaMass, FollowsANewlyPublishedTable) {
  CTestElementTable first(ptxtest::chnos());
  CTestElementTable second({{"H", 2.0, 2.0}, {"C", 10.0, 10.0}});
  first.publish();
  EXPECT_EQ(ten_places(formula_monoisotopic_mass("C2 H4")), "28.0313001284");
  second.publish();
  EXPECT_EQ(formula_monoisotopic_mass("C2 H4"), 28.0);
}

}  // namespace
