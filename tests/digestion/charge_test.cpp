// Net charge and isoelectric point against values worked out by hand from the fixture's pK
// values: Henderson-Hasselbalch over the groups each case lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "digest_fixture.h"
#include "peptide/charge.h"
#include "peptide/peptide.h"
#include "tools/tool_fixture.h"

namespace ptxtest {
namespace {

// pK values chosen so that each case shows which record a value comes from: M and 'o' differ,
// E has no terminal pK, A none at all.
const char kPkResidues[] = R"(
<aa symbol="A" formula="C3 H5 N1 O1"/>
<aa symbol="C" formula="C3 H5 N1 O1 S1"/>
<aa symbol="D" formula="C4 H5 N1 O3" pkCterm="4.55" pkNterm="7.5" pkAside="4.05"/>
<aa symbol="E" formula="C5 H7 N1 O3" pkAside="4.45"/>
<aa symbol="F" formula="C9 H9 N1 O1"/>
<aa symbol="G" formula="C2 H3 N1 O1" pkCterm="3.55" pkNterm="7.5"/>
<aa symbol="H" formula="C6 H7 N3 O1" pkCterm="3.55" pkBside="5.98"/>
<aa symbol="I" formula="C6 H11 N1 O1"/>
<aa symbol="K" formula="C6 H12 N2 O1" pkBside="10.0"/>
<aa symbol="L" formula="C6 H11 N1 O1" pkCterm="3.55"/>
<aa symbol="M" formula="C5 H9 N1 O1 S1" pkCterm="2.0" pkNterm="9.0"/>
<aa symbol="N" formula="C4 H6 N2 O2"/><aa symbol="P" formula="C5 H7 N1 O1"/>
<aa symbol="Q" formula="C5 H8 N2 O2"/><aa symbol="R" formula="C6 H12 N4 O1" pkBside="12.0"/>
<aa symbol="S" formula="C3 H5 N1 O2"/><aa symbol="T" formula="C4 H7 N1 O2"/>
<aa symbol="V" formula="C5 H9 N1 O1"/><aa symbol="W" formula="C11 H10 N2 O1"/>
<aa symbol="Y" formula="C9 H9 N1 O2"/>
<aa symbol="o" formula="C4 H5 N1 O1" pkCterm="5.0"/>
)";

std::string pk_config() {
  return std::string("<pxconfig>") + kElements + "<aminoAcids>" + kPkResidues +
         "</aminoAcids><modifications>" + kModifications + "</modifications></pxconfig>";
}

struct ChargeCase {
  const char* sequence;
  const char* enzyme;
  const char* fixed;             // a fixed modification, or ""
  std::vector<double> basic;     // the groups by hand
  std::vector<double> acidic;
  double pi;                     // NAN: none
  double charge_at_7;
};

const ChargeCase kCases[] = {
    // No ionisable side chain: the terminal groups only.
    {"GG", "Trypsin", "", {7.5}, {3.55}, 5.525, -0.239898385810697},
    // Acetylated N-terminus, by a bracket and by the fixed modification.
    {"[Acetyl]-GKG", "Trypsin", "", {10.0}, {3.55}, 6.775, -0.000644313457656032},
    {"GKG", "Trypsin", "Acetyl", {10.0}, {3.55}, 6.775, -0.000644313457656032},
    // Amidated C-terminus.
    {"GDG-[Amidated]", "Trypsin", "", {7.5}, {4.05}, 5.775, -0.239132312412198},
    // CNBr's 'o' from its own record (5.0), not M's (2.0).
    {"GKo", "CNBr", "", {7.5, 10.0}, {5.0}, 8.750765, 0.768648915747967},
    {"GKM", "CNBr", "", {7.5, 10.0}, {2.0}, 8.750001, 0.758757925548958},
    // B, Z and X through their source records: D, E and L.
    {"GB", "Trypsin", "", {7.5}, {4.55, 4.05}, 4.299406, -1.23559672326355},
    {"GZ", "Trypsin", "", {7.5}, {4.45}, 5.975, -0.237442611378832},
    {"GX", "Trypsin", "", {7.5}, {3.55}, 5.525, -0.239898385810697},
    {"DEKRH", "Trypsin", "", {7.5, 10.0, 12.0, 5.98}, {3.55, 4.05, 4.45}, 6.752055,
     -0.149801975542057},
    // No group at all.
    {"[Acetyl]-AA-[Amidated]", "Trypsin", "", {}, {}, NAN, 0.0},
};

TEST(Charge, ByHand) {
  for (const ChargeCase& c : kCases) {
    SCOPED_TRACE(c.sequence);
    ptx::Selection selection;
    selection.enzyme = c.enzyme;
    if (*c.fixed != '\0') selection.fixed = {c.fixed};
    const auto chemistry = fixture_chemistry(selection, pk_config());
    ASSERT_NE(chemistry, nullptr);
    Peptide peptide;
    const std::string text = c.sequence;
    ASSERT_TRUE(read_peptide(*chemistry, text.data(), text.size(), &peptide).ok());
    ChargeGroups groups = charge_groups(*chemistry, peptide);
    std::sort(groups.basic.begin(), groups.basic.end());
    std::sort(groups.acidic.begin(), groups.acidic.end());
    std::vector<double> basic = c.basic, acidic = c.acidic;
    std::sort(basic.begin(), basic.end());
    std::sort(acidic.begin(), acidic.end());
    EXPECT_EQ(groups.basic, basic);
    EXPECT_EQ(groups.acidic, acidic);
    EXPECT_NEAR(net_charge(groups, 7.0), c.charge_at_7, 1e-12);
    double charge = 99.0;
    ASSERT_TRUE(net_charge(*chemistry, text.data(), text.size(), 7.0, &charge).ok());
    EXPECT_NEAR(charge, c.charge_at_7, 1e-12);
    double pi = 0.0;
    EXPECT_EQ(isoelectric_point(groups, &pi), !std::isnan(c.pi));
    if (!std::isnan(c.pi)) {
      EXPECT_NEAR(pi, c.pi, 0.0005);
    }
  }
}

TEST(Charge, BadSequence) {
  const auto chemistry = fixture_chemistry({}, pk_config());
  double charge = 0.0;
  const PeptideError error = net_charge(*chemistry, "PEP!", 4, 7.0, &charge);
  EXPECT_EQ(error.status, PeptideStatus::kUnknownResidue);
  EXPECT_EQ(error.offset, 3u);
}

}  // namespace
}  // namespace ptxtest
