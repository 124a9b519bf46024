// A formula mass as the first request of a process: the element table is built inside the
// load (nested) and again by the build that started it, whose arrays are the ones published.
// ensure_elements_loaded is wrapped at link time to watch the nesting from outside.
#include <gtest/gtest.h>

#include <vector>

#include "chemconfig/config_loader.h"
#include "chemconfig/element_table.h"
#include "support/config_fixture.h"

namespace {

struct Call {
  int depth;
  double* published_after;  // formula_elements.monoisotopic_mass when the call returned
  int loaded_after;
};
std::vector<Call> calls;
int depth = 0;

}  // namespace

extern "C" void __real__Z22ensure_elements_loadedv();
extern "C" void __wrap__Z22ensure_elements_loadedv() {
  ++depth;
  const int my_depth = depth;
  __real__Z22ensure_elements_loadedv();
  calls.push_back(Call{my_depth, formula_elements.monoisotopic_mass, elements_loaded});
  --depth;
}

namespace {

TEST(NestedBuild, FirstRequestIsAFormulaMass) {
  ptxtest::use_config(R"(<pxconfig><elements>
    <element symbol="C" valency="4">
      <isotope mass="12.0" abund="0.9893"/><isotope mass="13.0033548378" abund="0.0107"/>
    </element>
    <element symbol="H" valency="1"><isotope mass="1.0078250319" abund="1"/></element>
  </elements></pxconfig>)");
  ASSERT_EQ(config_loaded, 0);
  ensure_elements_loaded();  // what a formula mass calls first

  ASSERT_EQ(calls.size(), 2u);
  // The nested call (from the load's build sequence) returns first, with a table of its own.
  EXPECT_EQ(calls[0].depth, 2);
  EXPECT_EQ(calls[0].loaded_after, 1);
  ASSERT_NE(calls[0].published_after, nullptr);
  // The outer call publishes the arrays of the outer build.
  EXPECT_EQ(calls[1].depth, 1);
  EXPECT_NE(calls[1].published_after, calls[0].published_after);
  EXPECT_EQ(calls[1].published_after, monoisotopic_mass);
  EXPECT_EQ(formula_elements.average_mass, average_mass);
  EXPECT_EQ(formula_elements.symbols, element_symbols);
  EXPECT_EQ(formula_elements.count, 2);
  // Both builds read the same section.
  EXPECT_EQ(calls[0].published_after[1], 1.0078250319);
  EXPECT_NEAR(average_mass[0], 12.0107358968, 5e-11);
  EXPECT_EQ(config_loaded, 1);
  EXPECT_EQ(elements_loaded, 1);

  // Later requests build nothing.
  ensure_elements_loaded();
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_EQ(formula_elements.monoisotopic_mass, monoisotopic_mass);
}

// When the loader is called first, the table is built once, inside the load.
TEST(NestedBuild, LoaderFirstBuildsOnce) {
  ptxtest::use_config(R"(<pxconfig><elements>
    <element symbol="H" valency="1"><isotope mass="1.0078250319" abund="1"/></element>
  </elements></pxconfig>)");
  EXPECT_EQ(load_configuration(nullptr, 0, nullptr, 0, nullptr, 0), 0);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].depth, 1);
  EXPECT_EQ(formula_elements.monoisotopic_mass, monoisotopic_mass);
  EXPECT_EQ(elements_loaded, 1);
}

}  // namespace
