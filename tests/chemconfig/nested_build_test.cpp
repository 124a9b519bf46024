// The order in which a process's chemistry state comes into being. When a formula mass is the
// first request, the element table is built inside the load (nested: the amino-acid build weighs
// the residues) and again by the build that started the load, whose arrays are the ones
// published; when the loader comes first, the table is built once, inside the amino-acid build.
// ensure_elements_loaded is wrapped at link time to watch the nesting from outside.
#include <gtest/gtest.h>

#include <vector>

#include "chemconfig/config_loader.h"
#include "chemconfig/element_table.h"
#include "formula/formula.h"
#include "residues/amino_acids.h"
#include "support/child_process.h"
#include "support/config_fixture.h"
#include "support/element_build_watch.h"

namespace {

struct Call {
  int depth;
  bool built;               // elements_loaded went from 0 to 1 in this call
  double* published_after;  // formula_elements.monoisotopic_mass when the call returned
  double aa_mass_g_after;   // aaMass[static_cast<unsigned char>('G')] when the call returned
};
std::vector<Call> calls;
int depth = 0;

}  // namespace

void ptxtest::watch_ensure_elements_loaded() {
  ++depth;
  const int my_depth = depth;
  const int loaded_before = elements_loaded;
  ptxtest::real_ensure_elements_loaded();
  calls.push_back(Call{my_depth, loaded_before == 0 && elements_loaded == 1,
                       formula_elements.monoisotopic_mass, aaMass[static_cast<unsigned char>('G')]});
  --depth;
}

namespace {

// Glycine weighs C2 H3 N1 O1; the other residues weigh nothing.
std::string config() {
  std::string residues = ptxtest::kPlainAminoAcids;
  const std::string plain_g = "<aa symbol=\"G\" formula=\"\"/>";
  residues.replace(residues.find(plain_g), plain_g.size(),
                   "<aa symbol=\"G\" formula=\"C2 H3 N1 O1\"/>");
  return R"(<pxconfig><elements>
    <element symbol="C" valency="4">
      <isotope mass="12.0" abund="0.9893"/><isotope mass="13.0033548378" abund="0.0107"/>
    </element>
    <element symbol="H" valency="1"><isotope mass="1.0078250319" abund="1"/></element>
    <element symbol="N" valency="3"><isotope mass="14.0030740048" abund="1"/></element>
    <element symbol="O" valency="2"><isotope mass="15.9949146196" abund="1"/></element>
  </elements>)" +
         residues + "</pxconfig>";
}

const double kGlycineAverage = 2 * 12.0107358968 + 3 * 1.0078250319 + 14.0030740048 +
                               15.9949146196;

TEST(NestedBuild, FirstRequestIsAFormulaMass) {
  ptxtest::ConfigDir dir(config());
  EXPECT_TRUE(ptxtest::in_fresh_process([&] {
    dir.use();
    ASSERT_EQ(config_loaded, 0);
    const double mass = formula_monoisotopic_mass("C2 H4");

    // The nested calls (one per residue weighed) come first; the first of them builds.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front().depth, 2);
    EXPECT_TRUE(calls.front().built);
    ASSERT_NE(calls.front().published_after, nullptr);
    for (size_t i = 1; i + 1 < calls.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(calls[i].depth, 2);
      EXPECT_FALSE(calls[i].built);
      EXPECT_EQ(calls[i].published_after, calls.front().published_after);
    }
    // The residues were weighed with the nested table, inside the load.
    EXPECT_NEAR(calls[calls.size() - 2].aa_mass_g_after, kGlycineAverage, 1e-9);

    // The outer call publishes the arrays of the outer build.
    const Call& outer = calls.back();
    EXPECT_EQ(outer.depth, 1);
    EXPECT_NE(outer.published_after, calls.front().published_after);
    EXPECT_EQ(outer.published_after, monoisotopic_mass);
    EXPECT_EQ(formula_elements.average_mass, average_mass);
    EXPECT_EQ(formula_elements.symbols, element_symbols);
    EXPECT_EQ(formula_elements.count, 4);
    EXPECT_EQ(calls.front().published_after[1], 1.0078250319);
    EXPECT_NEAR(mass, 24.0 + 4 * 1.0078250319, 1e-12);
    EXPECT_EQ(config_loaded, 1);
    EXPECT_EQ(elements_loaded, 1);

    // Later requests build nothing.
    const size_t before = calls.size();
    formula_average_mass("C1");
    EXPECT_EQ(calls.size(), before + 1);
    EXPECT_FALSE(calls.back().built);
    EXPECT_EQ(formula_elements.monoisotopic_mass, monoisotopic_mass);
  }));
}

// When the loader is called first, the table is built once, inside the amino-acid build.
TEST(NestedBuild, LoaderFirstBuildsOnce) {
  ptxtest::ConfigDir dir(config());
  EXPECT_TRUE(ptxtest::in_fresh_process([&] {
    dir.use();
    EXPECT_EQ(load_configuration(nullptr, 0, nullptr, 0, nullptr, 0), 0);
    ASSERT_FALSE(calls.empty());
    int builds = 0;
    for (const Call& call : calls) {
      EXPECT_EQ(call.depth, 1);
      builds += call.built ? 1 : 0;
      EXPECT_EQ(call.published_after, calls.front().published_after);
    }
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(formula_elements.monoisotopic_mass, monoisotopic_mass);
    EXPECT_EQ(elements_loaded, 1);
    EXPECT_NEAR(aaMass[static_cast<unsigned char>('G')], kGlycineAverage, 1e-9);
  }));
}

}  // namespace
