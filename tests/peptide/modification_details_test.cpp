// The definitions in detail: what the configuration writes, with the deltas over the element
// table as loaded, the same before and after a labelling exchanged an element with its isotope.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/settings.h"
#include "modification_fixture.h"
#include "peptide/peptide.h"
#include "peptide_mods.h"
#include "support/child_process.h"
#include "support/config_fixture.h"

namespace ptxtest {
namespace {

const ModificationDetails* find(const std::vector<ModificationDetails>& all, const char* id) {
  for (const ModificationDetails& d : all) {
    if (d.id == id) return &d;
  }
  return nullptr;
}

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
      ASSERT_EQ(all.size(), 13u);
      const ModificationDetails* amidated = find(all, "Amidated");
      ASSERT_NE(amidated, nullptr);
      EXPECT_EQ(amidated->formula, "H1 N1 O-1");
      ASSERT_TRUE(amidated->weighed);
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
      EXPECT_FALSE(label->weighed);
      const ModificationDetails* methyl = find(all, "Methyl ester");
      ASSERT_NE(methyl, nullptr);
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

}  // namespace
}  // namespace ptxtest
