// Sequences of plain letters are read straight from a chemistry's letter tables and their plain
// fragments written by kernels of their own. Over a table of chemistries (fixed, variable and
// labelling modifications, other terminal groups, one whose C-terminal group has a negative
// count) and sequences (one residue, every letter, brackets, deltas, refusals), the reading must
// give what the full reading gives, field by field and refusal by refusal; and every fragment
// ion of every type, at charges powers of two or not, one series reused for all, must be
// peptide_mz of fragment_masses, to the bit. The series made from a sequence's text must be what
// reading it and making the series give, ion for ion and refusal for refusal.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "chemistry/chemistry.h"
#include "modification_fixture.h"
#include "peptide/chemistry.h"
#include "peptide/ion_series.h"
#include "peptide/peptide.h"
#include "peptide_mods.h"

namespace ptxtest {
namespace {

struct ChemistryCase {
  const char* name;
  ptx::Selection selection;
};

std::vector<ChemistryCase> chemistry_cases() {
  std::vector<ChemistryCase> cases;
  cases.push_back({"plain", ptx::Selection()});
  ptx::Selection fixed;
  fixed.fixed = {"Carbamidomethyl", "Heavy tag"};
  cases.push_back({"fixed Carbamidomethyl and a heavy K", fixed});
  ptx::Selection variable;
  variable.mode = "variable";
  variable.variable = {"Oxidation", "Phospho"};
  cases.push_back({"variable Oxidation and Phospho", variable});
  ptx::Selection labelled;
  labelled.fixed = {"Label:15N"};
  cases.push_back({"15N labelling", labelled});
  ptx::Selection terms;
  terms.n_term_name = "Acetyl";
  terms.n_term_formula = "C2 H3 O1";
  terms.c_term_name = "Amide";
  terms.c_term_formula = "N1 H2";
  cases.push_back({"acetylated and amidated termini", terms});
  // A C-terminal group with a count below 0: no sequence is read from the tables alone.
  ptx::Selection short_term;
  short_term.c_term_name = "Short";
  short_term.c_term_formula = "H1 O-1";
  cases.push_back({"a C-terminal group short of O", short_term});
  return cases;
}

// The sequences of the table over a chemistry with letters (every letter it may use).
std::vector<std::string> sequences(const std::string& letters) {
  std::vector<std::string> all = {"K",
                                  "GK",
                                  "PEPTIDE",
                                  "SAMPLERSTEDRKNQ",
                                  "LQEHEDGEGLYKAHLITVQLSQSTK",
                                  "PEPM[Oxidation]K",
                                  "PEPC[Carbamidomethyl]K",
                                  "[Acetyl]-PEPTIDEK",
                                  "PEPTIDEK-[Amidated]",
                                  "PEPS[+79.966331]TK",
                                  "[+42.010565]-PEPK-[-0.984016]",
                                  "PEPJK",
                                  "PEP K",
                                  "PEPTIDE[",
                                  "BZX",
                                  "PEPBK",
                                  "pepk",
                                  "",
                                  "K[+1e308][+1e308]",
                                  std::string("PEP\0K", 5),
                                  "PEP\xffK"};
  all.push_back(letters);
  for (char letter : letters) all.push_back(std::string(1, letter) + "GK" + letter);
  all.push_back(std::string(400, 'W') + "K");
  return all;
}

void expect_same_peptide(const Peptide& fast, const Peptide& full) {
  EXPECT_EQ(fast.residues, full.residues);
  EXPECT_EQ(fast.mono, full.mono);
  EXPECT_EQ(fast.average, full.average);
  EXPECT_EQ(fast.n_term_mono, full.n_term_mono);
  EXPECT_EQ(fast.n_term_average, full.n_term_average);
  EXPECT_EQ(fast.c_term_mono, full.c_term_mono);
  EXPECT_EQ(fast.c_term_average, full.c_term_average);
  EXPECT_EQ(fast.bracket_formulas, full.bracket_formulas);
  EXPECT_EQ(fast.bracket_names, full.bracket_names);
  EXPECT_EQ(fast.bracket_places, full.bracket_places);
  EXPECT_EQ(fast.deltas, full.deltas);
  EXPECT_EQ(fast.delta_mono, full.delta_mono);
  EXPECT_EQ(fast.delta_average, full.delta_average);
  EXPECT_EQ(fast.chemistry, full.chemistry);
}

class PlainReadingTest : public ::testing::Test {
 protected:
  std::shared_ptr<const ptx::Chemistry> build(const ptx::Selection& selection) {
    const ptx::ConfigurationResult read =
        ptx::parse_configuration(modification_config(kPeptideMods), "plain reading");
    EXPECT_TRUE(read.ok());
    const ptx::ChemistryResult built = ptx::build_chemistry(*read.configuration, selection);
    EXPECT_TRUE(built.ok()) << (built.diagnostics.empty() ? "" : built.diagnostics[0].message);
    return built.chemistry;
  }
};

// The reading from the tables against the full reading. One Peptide is read into over and over
// (long and short sequences, refusals between them), as a program reading a file does.
TEST_F(PlainReadingTest, SameAsTheFullReading) {
  for (const ChemistryCase& c : chemistry_cases()) {
    SCOPED_TRACE(c.name);
    const auto chemistry = build(c.selection);
    ASSERT_NE(chemistry, nullptr);
    std::string letters;
    for (const PeptideLetter& letter : peptide_letters(*chemistry)) letters += letter.symbol;
    Peptide fast;
    for (const std::string& s : sequences(letters)) {
      SCOPED_TRACE("'" + s.substr(0, 40) + "'");
      Peptide full;
      const PeptideError a = read_peptide(*chemistry, s.data(), s.size(), &fast);
      const PeptideError b = read_peptide_in_full(*chemistry, s.data(), s.size(), &full);
      EXPECT_EQ(a.status, b.status);
      EXPECT_EQ(a.offset, b.offset);
      EXPECT_EQ(a.message, b.message);
      if (a.ok() && b.ok()) expect_same_peptide(fast, full);
    }
  }
}

// Every fragment of every type at every charge, without losses: m/z peptide_mz(fragment_masses
// [number - 1], charge), to the bit, in type, number and charge order. One series takes every
// peptide in turn, so that what a longer one left in its room never shows in a shorter one's.
TEST_F(PlainReadingTest, FragmentsAsFragmentMassesWeighThem) {
  const std::vector<std::vector<int>> charge_sets = {{1}, {1, 2}, {2, 4}, {1, 2, 3}, {3}};
  const std::vector<IonType> types = {IonType::a, IonType::b, IonType::c,
                                      IonType::x, IonType::y, IonType::z};
  for (const ChemistryCase& c : chemistry_cases()) {
    SCOPED_TRACE(c.name);
    const auto chemistry = build(c.selection);
    ASSERT_NE(chemistry, nullptr);
    const auto ions = ion_chemistry(chemistry);
    std::string letters;
    for (const PeptideLetter& letter : peptide_letters(*chemistry)) letters += letter.symbol;
    IonSeries series;
    Peptide peptide;
    std::vector<double> masses;
    for (const std::string& s : sequences(letters)) {
      if (!read_peptide(*chemistry, s.data(), s.size(), &peptide).ok()) continue;
      for (const std::vector<int>& charges : charge_sets) {
        SCOPED_TRACE("'" + s.substr(0, 40) + "' at " + std::to_string(charges.size()) +
                     " charges from " + std::to_string(charges[0]));
        IonOptions options;
        options.types = types;
        options.charges = charges;
        ASSERT_TRUE(ion_series(*ions, peptide, options, &series).ok());
        size_t at = 0;
        for (IonType type : types) {
          ASSERT_TRUE(fragment_masses(peptide, type, false, &masses).ok());
          for (size_t i = 0; i < masses.size(); ++i) {
            for (int z : charges) {
              ASSERT_LT(at, series.ions.size());
              const TheoreticalIon& ion = series.ions[at++];
              EXPECT_EQ(ion.kind, IonKind::kFragment);
              EXPECT_EQ(ion.type, type);
              EXPECT_EQ(ion.number, static_cast<int>(i + 1));
              EXPECT_EQ(ion.charge, z);
              EXPECT_EQ(ion.loss[0], -1);
              EXPECT_EQ(ion.loss[1], -1);
              EXPECT_EQ(ion.mz, peptide_mz(masses[i], z)) << ion_name(series, ion);
            }
          }
        }
        EXPECT_EQ(at, series.ions.size());
      }
    }
  }
}


// One option set of the series made from text against reading and then making it.
struct OptionCase {
  const char* name;
  IonOptions options;
  size_t shortest = 0;  // the case is tried on sequences at least this long
};

std::vector<OptionCase> option_cases() {
  std::vector<OptionCase> cases;
  IonOptions by;
  by.types = {IonType::b, IonType::y};
  by.charges = {1, 2};
  cases.push_back({"b, y at 1+, 2+", by});
  IonOptions every = by;
  every.types = {IonType::z, IonType::a, IonType::y, IonType::b, IonType::x, IonType::c};
  every.charges = {1, 2, 3};
  cases.push_back({"every type at 1+, 2+, 3+", every});
  IonOptions powers = by;
  powers.charges = {2, 4};
  cases.push_back({"b, y at 2+, 4+", powers});
  IonOptions one = by;
  one.charges = {3};
  cases.push_back({"b, y at 3+", one});
  // One N-terminal and one C-terminal type, in either order, with and without shifts.
  IonOptions y_first = by;
  y_first.types = {IonType::y, IonType::b};
  y_first.charges = {1};
  cases.push_back({"y, b at 1+", y_first});
  IonOptions a_x = by;
  a_x.types = {IonType::a, IonType::x};
  cases.push_back({"a, x at 1+, 2+", a_x});
  IonOptions z_c = by;
  z_c.types = {IonType::z, IonType::c};
  z_c.charges = {4, 2};
  cases.push_back({"z, c at 4+, 2+", z_c});
  IonOptions from_precursor = by;
  from_precursor.charges.clear();
  from_precursor.precursor_charges = {4, 2};
  cases.push_back({"charges below the highest precursor charge", from_precursor});
  IonOptions most = by;
  most.charges.clear();
  most.max_charge = 3;
  cases.push_back({"max_charge 3", most});
  IonOptions losses = by;
  losses.losses = LossChoice::kAll;
  losses.max_losses = 2;
  cases.push_back({"every loss, two an ion", losses});
  IonOptions others = by;
  others.immonium = true;
  others.precursor = true;
  cases.push_back({"immonium and precursor ions", others});
  // Refusals of the options, after those of the text.
  IonOptions zero = by;
  zero.charges = {1, 0};
  cases.push_back({"a fragment charge of 0", zero});
  IonOptions precursor_zero = by;
  precursor_zero.precursor_charges = {0};
  cases.push_back({"a precursor charge of 0", precursor_zero});
  IonOptions max_past = by;
  max_past.max_charge = 1000001;
  cases.push_back({"max_charge past a million", max_past});
  IonOptions three_losses = by;
  three_losses.max_losses = 3;
  cases.push_back({"three losses an ion", three_losses});
  // Refused for the 401 residues only: 2 types of 400 ions at 30,000 charges.
  IonOptions too_many = by;
  too_many.charges.clear();
  for (int z = 1; z <= 30000; ++z) too_many.charges.push_back(z);
  cases.push_back({"30,000 charges", too_many, 400});
  return cases;
}

uint64_t bits_of(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Every sequence of the table under every option set: one series made from the text and one
// from the peptide read, each reused from call to call in the same order (so that what one
// call leaves in the room the two share is met by the next), must agree in status, offset and
// message, and in every ion to the bit, with its name.
TEST_F(PlainReadingTest, SeriesFromTextAsReadThenMade) {
  const std::vector<OptionCase> options = option_cases();
  for (const ChemistryCase& c : chemistry_cases()) {
    SCOPED_TRACE(c.name);
    const auto chemistry = build(c.selection);
    ASSERT_NE(chemistry, nullptr);
    const auto ions = ion_chemistry(chemistry);
    std::string letters;
    for (const PeptideLetter& letter : peptide_letters(*chemistry)) letters += letter.symbol;
    IonSeries from_text, from_peptide;
    Peptide peptide;
    for (const std::string& s : sequences(letters)) {
      for (const OptionCase& o : options) {
        if (s.size() < o.shortest) continue;
        SCOPED_TRACE("'" + s.substr(0, 40) + "' with " + o.name);
        PeptideError want = read_peptide(*chemistry, s.data(), s.size(), &peptide);
        if (want.ok()) want = ion_series(*ions, peptide, o.options, &from_peptide);
        const PeptideError got = ion_series(*ions, s.data(), s.size(), o.options, &from_text);
        EXPECT_EQ(got.status, want.status);
        EXPECT_EQ(got.offset, want.offset);
        EXPECT_EQ(got.message, want.message);
        if (!got.ok()) {
          EXPECT_TRUE(from_text.ions.empty());
          continue;
        }
        if (!want.ok()) continue;
        EXPECT_EQ(from_text.losses, from_peptide.losses);
        EXPECT_EQ(from_text.immonium, from_peptide.immonium);
        EXPECT_EQ(from_text.immonium_numbers, from_peptide.immonium_numbers);
        ASSERT_EQ(from_text.ions.size(), from_peptide.ions.size());
        for (size_t i = 0; i < from_text.ions.size(); ++i) {
          const TheoreticalIon& a = from_text.ions[i];
          const TheoreticalIon& b = from_peptide.ions[i];
          const std::string name = ion_name(from_peptide, b);
          EXPECT_EQ(bits_of(a.mz), bits_of(b.mz)) << name;
          EXPECT_EQ(a.kind, b.kind) << name;
          EXPECT_EQ(a.type, b.type) << name;
          EXPECT_EQ(a.number, b.number) << name;
          EXPECT_EQ(a.charge, b.charge) << name;
          EXPECT_EQ(a.loss[0], b.loss[0]) << name;
          EXPECT_EQ(a.loss[1], b.loss[1]) << name;
          EXPECT_EQ(ion_name(from_text, a), name);
        }
      }
    }
  }
}

}  // namespace
}  // namespace ptxtest
