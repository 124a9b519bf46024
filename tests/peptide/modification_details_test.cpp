// The definitions in detail: what the configuration writes, with the deltas over the element
// table as loaded, the same before and after a labelling exchanged an element with its isotope.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chemistry/chemistry.h"
#include "common/settings.h"
#include "modification_fixture.h"
#include "peptide/peptide.h"
#include "peptide_mods.h"
#include "support/child_process.h"
#include "support/config_fixture.h"

namespace ptxtest {
namespace {

// Returns the first definition whose id equals the given one, or null when there is none. The
// pointer refers into the caller's vector, so it holds only while that vector lives and stays
// unchanged.
const ModificationDetails* find(const std::vector<ModificationDetails>& all, const char* id) {
  for (const ModificationDetails& d : all) {
    if (d.id == id) return &d;
  }
  return nullptr;
}

// Runs one set of expectations twice, unlabelled and with Label:15N fixed, each in its own process
// so that neither load sees the other's element table.
TEST(ModificationDetails, AsWrittenAndWeighedBeforeLabelling) {
  ConfigDir config(modification_config(kPeptideMods));
  for (const bool labelled : {false, true}) {
    SCOPED_TRACE(labelled ? "15N" : "natural");
    EXPECT_TRUE(in_fresh_process([&] {
      config.use();
      std::vector<const char*> fixed;
      if (labelled) fixed.push_back("Label:15N");
      load_with(fixed, {});
      const std::vector<ModificationDetails> all = modification_details();
      // The count is tied to kPeptideMods: adding or removing a definition there changes it, along
      // with the 14 in the next test, which adds one more.
      ASSERT_EQ(all.size(), 13u);
      const ModificationDetails* amidated = find(all, "Amidated");
      ASSERT_NE(amidated, nullptr);
      EXPECT_EQ(amidated->formula, "H1 N1 O-1");
      ASSERT_TRUE(amidated->weighed);
      // One H and one N gained, one O lost: about 1.00783 + 14.00307 - 15.99491 = -0.98402. In the
      // labelled run a delta weighed with the exchanged nitrogen would be about 0.997 higher and
      // fail the tolerance.
      EXPECT_NEAR(amidated->mono, kH1 + kN14 - kO16, 1e-9);
      EXPECT_TRUE(amidated->as_written);
      ASSERT_EQ(amidated->sites.size(), 1u);
      EXPECT_EQ(amidated->sites[0].residue, '*');
      EXPECT_EQ(amidated->sites[0].terminus, 'c');
      const ModificationDetails* carbamidomethyl = find(all, "Carbamidomethyl");
      ASSERT_NE(carbamidomethyl, nullptr);
      EXPECT_NEAR(carbamidomethyl->mono, 2 * kC12 + 3 * kH1 + kN14 + kO16, 1e-9);
      EXPECT_FALSE(carbamidomethyl->as_written);
      const ModificationDetails* label = find(all, "Label:15N");
      ASSERT_NE(label, nullptr);
      EXPECT_TRUE(label->labelling);
      EXPECT_EQ(label->label_element, "N");
      EXPECT_EQ(label->label_isotope, "Nx");
      // A labelling names a pair of elements and has no delta of its own, so it is unweighed in
      // both runs.
      EXPECT_FALSE(label->weighed);
      const ModificationDetails* methyl = find(all, "Methyl ester");
      ASSERT_NE(methyl, nullptr);
      // Here the formula belongs to a site, not the definition: the first site carries CH2, about
      // 14.01565, and the second has none.
      EXPECT_FALSE(methyl->has_formula);
      ASSERT_EQ(methyl->sites.size(), 3u);
      EXPECT_TRUE(methyl->sites[0].has_formula);
      EXPECT_NEAR(methyl->sites[0].mono, kC12 + 2 * kH1, 1e-9);
      EXPECT_FALSE(methyl->sites[1].has_formula);
      const ModificationDetails* unweighable = find(all, "Unweighable");
      ASSERT_NE(unweighable, nullptr);
      EXPECT_FALSE(unweighable->weighed);
      EXPECT_EQ(unweighable->weigh_error,
                "the formula 'Xx1' names 'Xx', which the element table lacks");
      EXPECT_EQ(find(all, "Dangling")->sites[0].ref, "Nowhere");
    }));
  }
}

// A count the weighing refuses, in a definition's formula or a site's, makes that one unweighed
// with the reason, over the process chemistry and over a built one alike: every definition is
// listed and the process goes on.
TEST(ModificationDetails, CountsOutOfRangeLeaveTheDefinitionUnweighed) {
  // Two ways past the 32-bit limit of 2147483647: the definition's single count exceeds it, while
  // the site's counts each fit but add up to 2147483648 for C.
  ConfigDir config(modification_config(
      kPeptideMods + std::string(R"(<mod id="Huge" formula="C99999999999" type="fixed">)"
                                 R"(<site aa="K" formula="C2147483647 C1"/></mod>)")));
  const std::string why =
      "the formula 'C99999999999' has a count (or a sum of counts) outside the range of a "
      "32-bit count";
  const ptx::ConfigurationResult read = ptx::read_configuration(config.path());
  ASSERT_TRUE(read.ok());
  const ptx::ChemistryResult built = ptx::build_chemistry(*read.configuration, {});
  ASSERT_TRUE(built.ok());
  // Weighed over the built chemistry, before the process chemistry is loaded in the child below.
  const std::vector<ModificationDetails> over_value = modification_details(*built.chemistry);
  ASSERT_EQ(over_value.size(), 14u);
  const ModificationDetails* huge = find(over_value, "Huge");
  ASSERT_NE(huge, nullptr);
  EXPECT_FALSE(huge->weighed);
  EXPECT_EQ(huge->weigh_error, why);
  ASSERT_EQ(huge->sites.size(), 1u);
  EXPECT_FALSE(huge->sites[0].weighed);
  EXPECT_TRUE(in_fresh_process([&] {
    config.use();
    load_with({}, {});
    const std::vector<ModificationDetails> all = modification_details();
    ASSERT_EQ(all.size(), 14u);
    // The same text is expected here as over the built chemistry, so both routes must word the
    // reason alike.
    EXPECT_EQ(find(all, "Huge")->weigh_error, why);
  }));
}

}  // namespace
}  // namespace ptxtest
