// Formula masses over an element table built from a configuration file, through the whole
// chain: the first mass loads the configuration, the table is built inside the load (where the
// residue masses are weighed) and again by the build that started it. ensure_elements_loaded
// is wrapped at link time so that the nested build weighs formulas as the residue build does.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "chemconfig/element_table.h"
#include "formula/formula.h"
#include "support/child_process.h"
#include "support/config_fixture.h"
#include "support/element_build_watch.h"

namespace {

int depth = 0;
std::vector<double> weighed_inside;  // masses weighed inside the nested build
std::vector<char**> tables_inside;   // the symbols the nested build published

}  // namespace

void ptxtest::watch_ensure_elements_loaded() {
  ++depth;
  ptxtest::real_ensure_elements_loaded();
  if (depth == 2 && tables_inside.empty()) {  // the first residue weighed, inside the load
    tables_inside.push_back(formula_elements.symbols);
    weighed_inside.push_back(formula_average_mass("C2 H4"));
    weighed_inside.push_back(formula_monoisotopic_mass("N1 O1"));
  }
  --depth;
}

namespace {

const std::string kConfig = std::string(R"(<pxconfig><elements>
  <element symbol="H" valency="1">
    <isotope mass="1.0078250321" abund="0.999885"/><isotope mass="2.0141017778" abund="0.000115"/>
  </element>
  <element symbol="C" valency="4">
    <isotope mass="12.0" abund="0.9893"/><isotope mass="13.0033548378" abund="0.0107"/>
  </element>
  <element symbol="N" valency="3">
    <isotope mass="14.0030740048" abund="0.99636"/><isotope mass="15.0001088982" abund="0.00364"/>
  </element>
  <element symbol="O" valency="2"><isotope mass="15.9949146196" abund="1"/></element>
  <element symbol="Nx" valency="3"><isotope mass="15.0001088982" abund="1"/></element>
</elements>)") + ptxtest::kPlainAminoAcids +
                            "</pxconfig>";

std::string ten_places(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10f", v);
  return text;
}

// Each case loads the configuration in a process of its own.
TEST(ConfiguredMass, FirstRequestIsAFormulaMass) {
  ptxtest::ConfigDir dir(kConfig);
  EXPECT_TRUE(ptxtest::in_fresh_process([&] {
    dir.use();
    EXPECT_EQ(ten_places(formula_monoisotopic_mass("C2 H4")), "28.0313001284");
    // The nested build weighed with its own table; the outer build's table is the one in use.
    ASSERT_EQ(tables_inside.size(), 1u);
    EXPECT_NE(tables_inside[0], formula_elements.symbols);
    EXPECT_EQ(formula_elements.symbols, element_symbols);
    ASSERT_EQ(weighed_inside.size(), 2u);
    EXPECT_EQ(weighed_inside[0], formula_average_mass("C2 H4"));
    EXPECT_EQ(ten_places(weighed_inside[1]), "29.9979886244");
    EXPECT_EQ(formula_monoisotopic_mass("N1 O1"), weighed_inside[1]);
    EXPECT_EQ(get_mass_function()("C2 H4"), formula_monoisotopic_mass("C2 H4"));
  }));
}

// Relabelling exchanges the data of N and Nx under their symbols: masses follow the data, and
// a second exchange restores them.
TEST(ConfiguredMass, FollowsSwappedElementData) {
  ptxtest::ConfigDir dir(kConfig);
  EXPECT_TRUE(ptxtest::in_fresh_process([&] {
    dir.use();
    const double n = formula_monoisotopic_mass("N1");
    const double nx = formula_monoisotopic_mass("Nx1");
    const double glycine = formula_monoisotopic_mass("C2 H3 N1 O1");
    ASSERT_EQ(swap_element_data("N", "Nx"), 0);
    EXPECT_EQ(formula_monoisotopic_mass("N1"), nx);
    EXPECT_EQ(formula_monoisotopic_mass("Nx1"), n);
    EXPECT_EQ(ten_places(formula_monoisotopic_mass("C2 H3 N1 O1") - glycine), ten_places(nx - n));
    ASSERT_EQ(swap_element_data("N", "Nx"), 0);
    EXPECT_EQ(formula_monoisotopic_mass("C2 H3 N1 O1"), glycine);
  }));
}

}  // namespace
