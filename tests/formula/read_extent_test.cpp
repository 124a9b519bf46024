// formula_read_length, formula_read_extent, formula_read_terms and formula_read_mass: how far the
// weighing reads a text, the first symbol it reads that the table lacks, the terms it reads, and
// the weighing in the same reading.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "formula/element_fixture.h"
#include "formula/formula.h"

namespace {

using ptxtest::CTestElementTable;

// H, C, N, O, S and P.
CTestElementTable& published_table() {
  static CTestElementTable table = [] {
    std::vector<ptxtest::TestElement> elements = ptxtest::chnos();
    elements.push_back({"P", 30.97376163, 30.97376163});
    return CTestElementTable(elements);
  }();
  table.publish();
  return table;
}

struct LengthCase {
  const char* text;
  size_t read;
};

const LengthCase kLengthCases[] = {
    {"", 0},         {"C2 H4 O1", 8}, {"H", 1},          {"C2 H4 ", 6},
    {"C2,H4", 2},    {"C+2", 1},      {"C2\tH4", 2},     {"C2  H4", 6},
    {" C2", 3},      {"2C", 0},       {"2 C", 0},        {"C2 2", 3},
    {"C- H3", 2},    {"C-", 2},       {"C-2 H3", 6},     {"C99999999999 H", 14},
    {"C2 H4  ", 7},  {"C2 H\xa0", 4}, {"C2 ", 3},
};

// How far the weighing reads: the count of characters, and the mass of the text equals the mass
// of what is read (and so of that prefix alone).
TEST(FormulaReadLength, WhatTheWeighingReads) {
  for (const LengthCase& c : kLengthCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(formula_read_length(c.text), c.read);
  }
  published_table();
  for (const LengthCase& c : kLengthCases) {
    if (std::strchr(c.text, '\xa0') != nullptr) continue;  // no such element to weigh
    if (std::strstr(c.text, "99999999999") != nullptr) continue;  // a count the weighing refuses
    SCOPED_TRACE(c.text);
    const std::string prefix(c.text, c.read);
    EXPECT_EQ(formula_monoisotopic_mass(c.text), formula_monoisotopic_mass(prefix.c_str()));
  }
  // The readings that look up their symbols read as far.
  for (const LengthCase& c : kLengthCases) {
    SCOPED_TRACE(c.text);
    size_t undefined = 0, undefined_length = 0;
    EXPECT_EQ(formula_read_extent(c.text, &undefined, &undefined_length), c.read);
    EXPECT_EQ(formula_read_mass(c.text, formula_elements.monoisotopic_mass).length, c.read);
  }
}

struct ExtentCase {
  const char* text;
  size_t read, undefined, undefined_length;
};

const ExtentCase kExtentCases[] = {
    {"C2 H4", 5, 0, 0},  {"C2 Xx1 Qq2", 10, 3, 2}, {"c2", 2, 0, 1},
    {"C2,Xx", 2, 0, 0},  {"Xx- C", 3, 0, 2},       {"H Abcdefghijk2", 14, 2, 11},
    {"Hx2 H2", 6, 0, 2}, {"", 0, 0, 0},
};

// The first symbol read that the table lacks, by offset and length; symbols past where the
// reading stops are not looked at.
TEST(FormulaReadExtent, FirstUndefinedSymbolRead) {
  published_table();
  for (const ExtentCase& c : kExtentCases) {
    SCOPED_TRACE(c.text);
    size_t undefined = 99, undefined_length = 99;
    EXPECT_EQ(formula_read_extent(c.text, &undefined, &undefined_length), c.read);
    EXPECT_EQ(undefined, c.undefined);
    EXPECT_EQ(undefined_length, c.undefined_length);
  }
}

TEST(FormulaReadLength, LeavesErrnoAlone) {
  errno = 0;
  EXPECT_EQ(formula_read_length("C99999999999"), 12u);
  EXPECT_EQ(errno, 0);
}

// formula_read_mass reports what formula_read_extent reports, and weighs exactly as
// formula_to_numeric does where that weighs at all; where it would refuse, it says so and ends
// nothing.
TEST(FormulaReadMass, TheExtentAndTheMassInOneReading) {
  published_table();
  for (const double* values : {formula_elements.monoisotopic_mass, formula_elements.average_mass}) {
    for (const ExtentCase& c : kExtentCases) {
      SCOPED_TRACE(c.text);
      const FormulaReading r = formula_read_mass(c.text, values);
      EXPECT_EQ(r.length, c.read);
      EXPECT_EQ(r.undefined, c.undefined);
      EXPECT_EQ(r.undefined_length, c.undefined_length);
      EXPECT_FALSE(r.out_of_range);
      EXPECT_EQ(r.mass, c.undefined_length == 0 ? formula_to_numeric(c.text, values) : 0.0);
    }
  }
  const struct {
    const char* text;
    bool out_of_range;
    double mass;
  } cases[] = {
      {"C1 C1", false, 24.0},        {"C2 H4 C1 H-4", false, 36.0},
      {"C99999999999 H", true, 0.0}, {"C2147483647 C1", true, 0.0},
      {"C-2147483648 C-1", true, 0.0}, {"C2147483647 C-2147483648", false, -12.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const FormulaReading r = formula_read_mass(c.text, formula_elements.monoisotopic_mass);
    EXPECT_EQ(r.out_of_range, c.out_of_range);
    EXPECT_EQ(r.undefined_length, 0u);
    EXPECT_EQ(r.mass, c.mass);
  }
  // Nothing of a refused reading stays behind for the next weighing.
  EXPECT_EQ(formula_monoisotopic_mass("H1"), 1.0078250321);
}

// formula_read_terms reads as far as formula_read_length, gives the terms with letters that the
// weighing reads, as written, and says of each count whether it is out of range.
TEST(FormulaReadTerms, TheTermsOfTheWeighingsReading) {
  auto terms_of = [](const char* text, size_t* read) {
    std::string terms;
    *read = formula_read_terms(
        text,
        [](const FormulaTerm& t, void* context) {
          *static_cast<std::string*>(context) += std::string(t.symbol, t.length) + ":" +
                                                 std::to_string(t.count) +
                                                 (t.count_out_of_range ? "!" : "") + ";";
        },
        &terms);
    return terms;
  };
  for (const LengthCase& c : kLengthCases) {
    SCOPED_TRACE(c.text);
    size_t read = 0;
    terms_of(c.text, &read);
    EXPECT_EQ(read, c.read);
  }
  const struct {
    const char* text;
    const char* terms;
  } cases[] = {
      {"C2 H4 C1", "C:2;H:4;C:1;"},
      {"CH4 Xx", "CH:4;Xx:1;"},  // symbols are not looked up
      {" C2", "C:2;"},           // a term without letters is skipped, as the weighing does
      {"C2,H4", "C:2;"},
      {"C- H3", "C:0;"},
      {"C99999999999 H1 N-2147483649 O-2147483648", "C:0!;H:1;N:0!;O:-2147483648;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    size_t read = 0;
    EXPECT_EQ(terms_of(c.text, &read), c.terms);
    EXPECT_EQ(read, formula_read_length(c.text));
  }
}

}  // namespace
