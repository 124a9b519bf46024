// Fragment ions against values computed by hand from the test configuration's isotopes: every
// ion type at 1+ and 2+, with a fixed N-terminal modification and with variable terminal ones
// written in brackets.
#include <gtest/gtest.h>

#include <cstring>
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

constexpr double kProton = 1.007276466621;

// An ion's composition, weighed with the fixture's monoisotopic isotope masses.
struct Counts {
  int c, h, n, o;
  double mass() const { return c * kC12 + h * kH1 + n * kN14 + o * kO16; }
};

struct IonCase {
  char type;
  Counts ions[2];  // numbers 1 and 2 of GAK
};

// For-GAK (N-terminal group H2 C1 O1): b = C1 O1 + residues, y = H2 O1 + residues.
const IonCase kFormylGak[] = {
    {'a', {{2, 3, 1, 1}, {5, 8, 2, 2}}},   {'b', {{3, 3, 1, 2}, {6, 8, 2, 3}}},
    {'c', {{3, 6, 2, 2}, {6, 11, 3, 3}}},  {'x', {{7, 12, 2, 3}, {10, 17, 3, 4}}},
    {'y', {{6, 14, 2, 2}, {9, 19, 3, 3}}}, {'z', {{6, 11, 1, 2}, {9, 16, 2, 3}}},
};
// Ac-GAK (N-terminal group H3 C2 O1): b = C2 H2 O1 + residues, y = H2 O1 + residues.
const IonCase kAcetylGak[] = {
    {'a', {{3, 5, 1, 1}, {6, 10, 2, 2}}},  {'b', {{4, 5, 1, 2}, {7, 10, 2, 3}}},
    {'c', {{4, 8, 2, 2}, {7, 13, 3, 3}}},  {'x', {{7, 12, 2, 3}, {10, 17, 3, 4}}},
    {'y', {{6, 14, 2, 2}, {9, 19, 3, 3}}}, {'z', {{6, 11, 1, 2}, {9, 16, 2, 3}}},
};
// GAK-NH2 (C-terminal group H2 N1): b = residues, y = H3 N1 + residues.
const IonCase kGakAmidated[] = {
    {'a', {{1, 3, 1, 0}, {4, 8, 2, 1}}},   {'b', {{2, 3, 1, 1}, {5, 8, 2, 2}}},
    {'c', {{2, 6, 2, 1}, {5, 11, 3, 2}}},  {'x', {{7, 13, 3, 2}, {10, 18, 4, 3}}},
    {'y', {{6, 15, 3, 1}, {9, 20, 4, 2}}}, {'z', {{6, 12, 2, 1}, {9, 17, 3, 2}}},
};

void expect_ions(const char* sequence, const IonCase (&cases)[6]) {
  Peptide peptide;
  const PeptideError read = read_peptide(sequence, std::strlen(sequence), &peptide);
  ASSERT_TRUE(read.ok()) << read.message;
  for (const IonCase& c : cases) {
    SCOPED_TRACE(std::string(sequence) + " " + c.type);
    IonType type;
    ASSERT_TRUE(ion_type_from_letter(c.type, &type));
    std::vector<double> masses;
    ASSERT_TRUE(fragment_masses(peptide, type, false, &masses).ok());
    ASSERT_EQ(masses.size(), 2u);
    for (int i = 0; i < 2; ++i) {
      const double m = c.ions[i].mass();
      EXPECT_NEAR(peptide_mz(masses[i], 1), m + kProton, 1e-9) << c.type << i + 1;
      EXPECT_NEAR(peptide_mz(masses[i], 2), (m + 2 * kProton) / 2, 1e-9) << c.type << i + 1;
    }
  }
}

class FragmentsTest : public ::testing::Test {
 protected:
  FragmentsTest() : config_(modification_config(kPeptideMods)) {}
  void load(const std::vector<const char*>& fixed, const std::vector<const char*>& variable) {
    config_.use();
    put_search_mode("variable");
    load_with(fixed, variable);
  }
  ConfigDir config_;
};

TEST_F(FragmentsTest, FixedNTerminalModification) {
  EXPECT_TRUE(in_fresh_process([&] {
    load({"Formyl"}, {});
    expect_ions("GAK", kFormylGak);
  }));
}

// The bracketed terminus replaces the group in force: a fixed Formyl gives way to [Acetyl]-.
TEST_F(FragmentsTest, VariableTerminalModificationsInBrackets) {
  EXPECT_TRUE(in_fresh_process([&] {
    load({}, {});
    expect_ions("[Acetyl]-GAK", kAcetylGak);
    expect_ions("GAK-[Amidated]", kGakAmidated);
  }));
  EXPECT_TRUE(in_fresh_process([&] {
    load({"Formyl"}, {});
    expect_ions("[Acetyl]-GAK", kAcetylGak);
  }));
}

// The average masses follow the same formulas; a single residue has no fragment, and every ion
// letter but the six is refused.
TEST_F(FragmentsTest, AverageMassesAndEdges) {
  EXPECT_TRUE(in_fresh_process([&] {
    load({}, {});
    Peptide peptide;
    ASSERT_TRUE(read_peptide("GAK", 3, &peptide).ok());
    std::vector<double> b, y;
    ASSERT_TRUE(fragment_masses(peptide, IonType::b, true, &b).ok());
    ASSERT_TRUE(fragment_masses(peptide, IonType::y, true, &y).ok());
    // b_i + y_(n-i) is the whole peptide.
    EXPECT_NEAR(b[0] + y[1], peptide_mass(peptide, true), 1e-9);
    EXPECT_NEAR(b[1] + y[0], peptide_mass(peptide, true), 1e-9);
    ASSERT_TRUE(read_peptide("G", 1, &peptide).ok());
    ASSERT_TRUE(fragment_masses(peptide, IonType::b, false, &b).ok());
    EXPECT_TRUE(b.empty());
    IonType type;
    for (char letter : {'d', 'w', 'B', 'Y', '\0'}) EXPECT_FALSE(ion_type_from_letter(letter, &type));
  }));
}

// A table without N cannot weigh the c and z ions: refused, not ended. (G and A hold the C
// and O an a ion loses.)
TEST(FragmentsWithoutNitrogen, AreRefused) {
  std::string residues = kPlainAminoAcids;
  for (const char* letter : {"G", "A"}) {
    const std::string empty = std::string("symbol=\"") + letter + "\" formula=\"\"";
    residues.replace(residues.find(empty), empty.size(),
                     std::string("symbol=\"") + letter + "\" formula=\"C2 H3 O1\"");
  }
  ConfigDir config(R"(<pxconfig><elements>
    <element symbol="H"><isotope mass="1.0078250321" abund="1"/></element>
    <element symbol="C"><isotope mass="12.0" abund="1"/></element>
    <element symbol="O"><isotope mass="15.9949146196" abund="1"/></element>
    </elements>)" + residues + "</pxconfig>");
  EXPECT_TRUE(in_fresh_process([&] {
    config.use();
    Peptide peptide;
    ASSERT_TRUE(read_peptide("GA", 2, &peptide).ok());
    std::vector<double> masses;
    EXPECT_TRUE(fragment_masses(peptide, IonType::b, false, &masses).ok());
    const PeptideError error = fragment_masses(peptide, IonType::z, false, &masses);
    EXPECT_EQ(error.status, PeptideStatus::kUnknownElement);
    EXPECT_EQ(error.message,
              "fragment ions need N1 H3, but the element table lacks 'N'");
  }));
}

}  // namespace
}  // namespace ptxtest
