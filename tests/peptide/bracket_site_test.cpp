// Named brackets read their sites through the modification setup's site reader, with its
// problems turned into refusals: a ref the setup cannot follow refuses the definition, and a
// letter that is not 7-bit matches no residue while its formula still serves later sites.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/settings.h"
#include "modification_fixture.h"
#include "peptide/peptide.h"
#include "support/child_process.h"
#include "support/config_fixture.h"

namespace ptxtest {
namespace {

constexpr char kBracketSiteMods[] = R"(
  <mod id="Oxidised K" formula="O1" type="standard"><site aa="K"/></mod>
  <mod id="Foreign first" type="standard"><site aa="&#x14D;" formula="O1"/><site aa="K"/></mod>
  <mod id="Foreign only" formula="O1" type="standard"><site aa="&#x141;"/></mod>
  <mod id="Siteless" formula="O1" type="standard"/>
  <mod id="To siteless" type="standard"><site aa="K" ref="Siteless"/></mod>
)";

TEST(BracketSite, ReadsSitesAsTheSetupReadsThem) {
  ConfigDir config(modification_config(kBracketSiteMods));
  EXPECT_TRUE(in_fresh_process([&] {
    config.use();
    put_search_mode("variable");
    load_with({}, {});
    double expected = 0.0;
    ASSERT_TRUE(peptide_mass("PEPK[Oxidised K]", 16, false, &expected).ok());
    double mass = 0.0;
    const PeptideError carried = peptide_mass("PEPK[Foreign first]", 19, false, &mass);
    EXPECT_TRUE(carried.ok()) << carried.message;
    EXPECT_DOUBLE_EQ(mass, expected);

    const struct {
      const char* text;
      PeptideStatus status;
      const char* message;
    } refused[] = {
        // U+0141's low 8 bits are 'A': the site must not read as one.
        {"PEPA[Foreign only]K", PeptideStatus::kNoFormulaForSite,
         "modification 'Foreign only' has no site for residue 'A'"},
        {"PEPK[To siteless]", PeptideStatus::kUnusableDefinition,
         "modification 'To siteless': site 1 refers to the modification 'Siteless', which has "
         "no site"},
    };
    for (const auto& c : refused) {
      SCOPED_TRACE(c.text);
      const PeptideError error = peptide_mass(c.text, std::strlen(c.text), false, &mass);
      EXPECT_EQ(error.status, c.status);
      EXPECT_EQ(error.offset, 4u);
      EXPECT_EQ(error.message, c.message);
    }
  }));
}

}  // namespace
}  // namespace ptxtest
