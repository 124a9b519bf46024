// What read_peptide refuses because it would weigh wrongly, both forms alike (the process
// chemistry and a ptx::Chemistry of the same selection): negative counts, a terminal site's
// definition off its terminus, counts past 32 bits, masses past a double, a second N-terminal
// group. And what must still weigh: deltas that cancel, a terminal definition at its terminus.
#include <gtest/gtest.h>

#include <cstring>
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

// Definitions that take atoms away (down to nothing, or past it), terminal-only residue sites,
// a SILAC label, and counts near the 32-bit limit.
constexpr char kRefusalMods[] = R"(
  <mod id="Met-loss" formula="H-9 C-5 N-1 O-1 S-1" type="standard" useMetabolicIsotope="1"><site aa="M" term="n"/></mod>
  <mod id="Gln-&gt;pyro-Glu" formula="H-3 N-1" type="standard"><site aa="Q" term="n"/></mod>
  <mod id="Lys-gone" formula="C-6 H-12 N-2 O-1" type="standard"><site aa="K" term="c"/></mod>
  <mod id="Either end" formula="H1" type="standard"><site aa="K" term="n"/><site aa="K" term="$"/></mod>
  <mod id="End or anywhere" formula="H1" type="standard"><site aa="K" term="^"/><site aa="K"/></mod>
  <mod id="Strip N" formula="H-2" type="standard"><site aa="*" term="n"/></mod>
  <mod id="SILAC K" formula="C-6 Cx6 N-2 Nx2" type="standard" DEQType="SILAC"><site aa="K"/></mod>
  <mod id="Desulfur" formula="S-2" type="standard"><site aa="M"/></mod>
  <mod id="Huge" formula="C2147483000" type="standard"><site aa="K"/></mod>
  <mod id="Huger" formula="C2147483647" type="standard"><site aa="K"/></mod>
)";

std::string refusal_config() {
  return modification_config(std::string(kPeptideMods) + kRefusalMods);
}

struct Row {
  const char* text;
  std::vector<const char*> fixed;
  std::vector<const char*> variable;
  PeptideStatus status;
  size_t offset;
  const char* words;  // what the message must say
};

// One row per refusal; kOk rows are what the same rules must let through.
const Row kRows[] = {
    // Counts below 0: stacked brackets, a label on a residue a fixed SILAC one labelled, a
    // variable letter made negative, a bracketed terminal group, fragments of a bracket.
    {"M[Met-loss][Met-loss]", {}, {}, PeptideStatus::kNegativeCount, 11,
     "modification 'Met-loss' leaves residue 'M' with a negative count of 'H' (-9)"},
    {"M[Met-loss]", {}, {}, PeptideStatus::kOk, 0, ""},
    {"PEPK[SILAC K]", {"SILAC K"}, {}, PeptideStatus::kNegativeCount, 4,
     "leaves residue 'K' with a negative count of 'C' (-6) (it adds to residue 'K' as a fixed "
     "SILAC modification already changed it)"},
    {"PEPK[SILAC K]", {}, {}, PeptideStatus::kOk, 0, ""},
    {"PEPKR", {"SILAC K"}, {}, PeptideStatus::kOk, 0, ""},  // its z1 loses an Nx
    {"PmK", {}, {"Desulfur"}, PeptideStatus::kNegativeCount, 1,
     "residue 'm' has a negative count of 'S' (-1)"},
    {"[Strip N]-GA", {}, {}, PeptideStatus::kNegativeCount, 0,
     "modification 'Strip N' leaves the N-terminal group with a negative count of 'H' (-1)"},
    {"M[Met-loss]PEPK", {}, {}, PeptideStatus::kNegativeCount, 0,
     "fragment a1 would have a negative count of 'C' (-1)"},
    {"PEPK[Lys-gone]", {}, {}, PeptideStatus::kNegativeCount, 3,
     "fragment z1 would have a negative count of 'H' (-1)"},
    // Terminal-only sites for the residue: only at that terminus.
    {"PM[Met-loss]K", {}, {}, PeptideStatus::kNotAtTerminus, 2,
     "modification 'Met-loss' applies to 'M' only as the first residue (the N-terminus), and "
     "residue 2 is not"},
    {"GQ[Gln->pyro-Glu]", {}, {}, PeptideStatus::kNotAtTerminus, 2, "residue 2 is not"},
    {"Q[Gln->pyro-Glu]G", {}, {}, PeptideStatus::kOk, 0, ""},
    {"GK[Lys-gone]G", {}, {}, PeptideStatus::kNotAtTerminus, 2,
     "only as the last residue (the C-terminus), and residue 2 is not"},
    {"GK[Lys-gone]-[Amidated]", {}, {}, PeptideStatus::kOk, 0, ""},  // last, before the C-terminus
    {"GK[Either end]G", {}, {}, PeptideStatus::kNotAtTerminus, 2,
     "only as the first residue (the N-terminus) or the last residue (the C-terminus)"},
    {"K[Either end]G", {}, {}, PeptideStatus::kOk, 0, ""},
    {"GK[Either end]", {}, {}, PeptideStatus::kOk, 0, ""},
    {"GK[End or anywhere]G", {}, {}, PeptideStatus::kOk, 0, ""},
    // Counts past 32 bits: once the residue's own, twice the bracket's.
    {"K[Huge]", {}, {}, PeptideStatus::kOk, 0, ""},
    {"K[Huge][Huge]", {}, {}, PeptideStatus::kCountOutOfRange, 7,
     "modification 'Huge' gives residue 'K' a count of 'C' outside the 32-bit range"},
    {"GK[Huger]", {}, {}, PeptideStatus::kCountOutOfRange, 2, "outside the 32-bit range"},
    // Masses past a double: a delta, the peptide, the part a C-terminal ion is made of.
    {"A[+1e400]", {}, {}, PeptideStatus::kMassOutOfRange, 1,
     "the mass delta '+1e400' is out of range (beyond a double)"},
    {"PEPM[+1e999]K", {}, {}, PeptideStatus::kMassOutOfRange, 4, "out of range"},
    {"A[+1e308][+1e308]", {}, {}, PeptideStatus::kMassOutOfRange, 9,
     "the mass up to here is past a double's range"},
    {"A[+1e308]G[+1e308]", {}, {}, PeptideStatus::kMassOutOfRange, 10, "up to here"},
    {"A[-1e308]G[+1e308]K[+1e308]", {}, {}, PeptideStatus::kMassOutOfRange, 10,
     "the mass from here to the C-terminus is past a double's range"},
    {"A[+1e308][-1e308]", {}, {}, PeptideStatus::kOk, 0, ""},
    // One N-terminal group.
    {"[+1]-[+2]-A", {}, {}, PeptideStatus::kSecondNTerminus, 5, "a second N-terminal group"},
    {"[Acetyl]-[Formyl]-GA", {}, {}, PeptideStatus::kSecondNTerminus, 9,
     "a second N-terminal group"},
    {"[Acetyl][+1]-GA", {}, {}, PeptideStatus::kOk, 0, ""},
};

void expect_row(const Row& row, const PeptideError& error) {
  EXPECT_EQ(error.status, row.status) << error.message;
  if (row.status == PeptideStatus::kOk) return;
  EXPECT_EQ(error.offset, row.offset);
  EXPECT_NE(error.message.find(row.words), std::string::npos) << error.message;
}

TEST(PeptideRefusals, BothFormsRefuseWithTheOffset) {
  ConfigDir config(refusal_config());
  const ptx::ConfigurationResult read = ptx::read_configuration(config.path());
  ASSERT_NE(read.configuration, nullptr);
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.text);
    const size_t length = std::strlen(row.text);
    // The process chemistry, in a child of its own.
    EXPECT_TRUE(in_fresh_process([&] {
      config.use();
      put_search_mode("variable");
      load_with(row.fixed, row.variable);
      Peptide peptide;
      expect_row(row, read_peptide(row.text, length, &peptide));
      double mass = -1.0;
      const PeptideError weighed = peptide_mass(row.text, length, false, &mass);
      EXPECT_EQ(weighed.status, row.status);
      if (row.status != PeptideStatus::kOk) {
        EXPECT_EQ(mass, -1.0);
      }
    }));
    // The same selection as a value.
    ptx::Selection selection;
    selection.mode = "variable";
    for (const char* name : row.fixed) selection.fixed.push_back(name);
    for (const char* name : row.variable) selection.variable.push_back(name);
    const ptx::ChemistryResult built = ptx::build_chemistry(*read.configuration, selection);
    ASSERT_TRUE(built.ok());
    Peptide peptide;
    expect_row(row, read_peptide(*built.chemistry, row.text, length, &peptide));
  }
}

// Deltas are added once, after the residues: deltas that cancel weigh exactly nothing, on one
// residue or on several, and fragment ions still add up to the peptide.
TEST(PeptideRefusals, CancellingDeltasWeighExactly) {
  ConfigDir config(refusal_config());
  EXPECT_TRUE(in_fresh_process([&] {
    config.use();
    load_with({}, {});
    double plain = 0.0, one = 0.0, two = 0.0;
    ASSERT_TRUE(peptide_mass("AG", 2, false, &plain).ok());
    ASSERT_TRUE(peptide_mass("A[+0.1][-0.1]G", 14, false, &one).ok());
    ASSERT_TRUE(peptide_mass("A[+0.1]G[-0.1]", 14, false, &two).ok());
    EXPECT_EQ(one, plain);
    EXPECT_EQ(two, plain);
    Peptide peptide;
    ASSERT_TRUE(read_peptide("A[+0.1]GK[-0.1]", 15, &peptide).ok());
    std::vector<double> b, y;
    ASSERT_TRUE(fragment_masses(peptide, IonType::b, false, &b).ok());
    ASSERT_TRUE(fragment_masses(peptide, IonType::y, false, &y).ok());
    EXPECT_NEAR(b[0] + y[1], peptide_mass(peptide, false), 1e-9);
    EXPECT_NEAR(b[1] + y[0], peptide_mass(peptide, false), 1e-9);
  }));
}

// The setup makes a variable form with a negative count as it is; the plan says so.
TEST(PeptideRefusals, NegativeVariantIsAPlanNote) {
  ConfigDir config(refusal_config());
  const ptx::ConfigurationResult read = ptx::read_configuration(config.path());
  ASSERT_NE(read.configuration, nullptr);
  ptx::Selection selection;
  selection.mode = "variable";
  selection.variable = {"Desulfur"};
  const ptx::ChemistryResult built = ptx::build_chemistry(*read.configuration, selection);
  ASSERT_TRUE(built.ok());
  std::vector<std::string> notes;
  for (const ptx::Diagnostic& d : built.plan.findings) {
    if (d.code == ptx::code::kVariantNegativeCount) notes.push_back(d.message);
  }
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0],
            "variable modification 'Desulfur' makes 'm' from M with a negative count of 'S' (-1) "
            "(formula 'C5 H9 N1 O1 S-1'): a sequence that uses it is refused");
}

}  // namespace
}  // namespace ptxtest
