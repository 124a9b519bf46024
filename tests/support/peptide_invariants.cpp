// The peptide invariants over three chemistries of one small configuration: natural with
// variable forms, a fixed SILAC lysine, and 15N labelling.
#include "support/peptide_invariants.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "chemistry/chemistry.h"
#include "peptide/peptide.h"

namespace ptxtest {
namespace {

// Cx and Nx are single-isotope elements with the masses of carbon-13 and nitrogen-15. SILAC K
// swaps six C and two N of a lysine for them, a monoisotopic shift of 6 * 1.0033548378 + 2 *
// 0.9970348934 = 8.0141988136. Huge holds a carbon count only 647 below the largest signed 32-bit
// value, so a peptide carrying it can push a composition past that range.
constexpr char kConfiguration[] = R"(<?xml version="1.0"?>
<pxconfig>
 <elements>
  <element symbol="H"><isotope mass="1.00782503207" abund="0.999885"/><isotope mass="2.0141017778" abund="0.000115"/></element>
  <element symbol="C"><isotope mass="12.0" abund="0.9893"/><isotope mass="13.0033548378" abund="0.0107"/></element>
  <element symbol="N"><isotope mass="14.0030740048" abund="0.99636"/><isotope mass="15.0001088982" abund="0.00364"/></element>
  <element symbol="O"><isotope mass="15.99491461956" abund="0.99757"/><isotope mass="17.999161" abund="0.00205"/></element>
  <element symbol="S"><isotope mass="31.97207100" abund="0.9499"/><isotope mass="33.96786690" abund="0.0425"/></element>
  <element symbol="P"><isotope mass="30.97376163" abund="1"/></element>
  <element symbol="Cx"><isotope mass="13.0033548378" abund="1"/></element>
  <element symbol="Nx"><isotope mass="15.0001088982" abund="1"/></element>
 </elements>
 <aminoAcids>
  <aa symbol="A" formula="C3 H5 N1 O1"/><aa symbol="C" formula="C3 H5 N1 O1 S1"/>
  <aa symbol="D" formula="C4 H5 N1 O3"/><aa symbol="E" formula="C5 H7 N1 O3"/>
  <aa symbol="F" formula="C9 H9 N1 O1"/><aa symbol="G" formula="C2 H3 N1 O1"/>
  <aa symbol="H" formula="C6 H7 N3 O1"/><aa symbol="I" formula="C6 H11 N1 O1"/>
  <aa symbol="K" formula="C6 H12 N2 O1"/><aa symbol="L" formula="C6 H11 N1 O1"/>
  <aa symbol="M" formula="C5 H9 N1 O1 S1"/><aa symbol="N" formula="C4 H6 N2 O2"/>
  <aa symbol="P" formula="C5 H7 N1 O1"/><aa symbol="Q" formula="C5 H8 N2 O2"/>
  <aa symbol="R" formula="C6 H12 N4 O1"/><aa symbol="S" formula="C3 H5 N1 O2"/>
  <aa symbol="T" formula="C4 H7 N1 O2"/><aa symbol="V" formula="C5 H9 N1 O1"/>
  <aa symbol="W" formula="C11 H10 N2 O1"/><aa symbol="Y" formula="C9 H9 N1 O2"/>
 </aminoAcids>
 <modifications>
  <mod id="Oxidation" formula="O1" type="standard"><site aa="M"/></mod>
  <mod id="Acetyl" formula="C2 H2 O1" type="standard"><site aa="*" term="n"/><site aa="K"/></mod>
  <mod id="Amidated" formula="H1 N1 O-1" type="standard" useMetabolicIsotope="1"><site aa="*" term="c"/></mod>
  <mod id="Phospho" formula="H1 O3 P1" type="standard"><site aa="S"/><site aa="T"/><site aa="Y"/></mod>
  <mod id="Met-loss" formula="H-9 C-5 N-1 O-1 S-1" type="standard" useMetabolicIsotope="1"><site aa="M" term="n"/></mod>
  <mod id="Gln->pyro-Glu" formula="H-3 N-1" type="standard" useMetabolicIsotope="1"><site aa="Q" term="n"/></mod>
  <mod id="SILAC K" formula="C-6 Cx6 N-2 Nx2" type="standard" DEQType="SILAC"><site aa="K"/></mod>
  <mod id="Huge" formula="C2147483000" type="standard"><site aa="K"/></mod>
  <mod id="Label:15N" type="standard" isotope="Nx" element="N"/>
 </modifications>
</pxconfig>
)";

// Returns the chemistries in the order natural, silac, labelled, which the selector byte relies
// on. A configuration that does not parse gives an empty list and a selection that does not build
// is left out, so the caller detects either by the size.
std::vector<std::shared_ptr<const ptx::Chemistry>> build_chemistries() {
  std::vector<std::shared_ptr<const ptx::Chemistry>> chemistries;
  const ptx::ConfigurationResult read = ptx::parse_configuration(kConfiguration, "peptide_fuzz");
  if (read.configuration == nullptr) return chemistries;
  ptx::Selection natural;
  natural.mode = "variable";
  natural.variable = {"Oxidation", "Acetyl"};
  ptx::Selection silac;
  silac.fixed = {"SILAC K"};
  ptx::Selection labelled;
  labelled.fixed = {"Label:15N"};
  for (const ptx::Selection& selection : {natural, silac, labelled}) {
    const ptx::ChemistryResult built = ptx::build_chemistry(*read.configuration, selection);
    if (built.ok()) chemistries.push_back(built.chemistry);
  }
  return chemistries;
}

// The tolerance is relative to the magnitudes that were summed: a scale of 1000 allows a
// difference of 1e-9. The equality test also accepts two equal infinities, whose difference is not
// a number.
bool near(double a, double b, double scale) {
  return std::fabs(a - b) <= 1e-12 * scale || a == b;
}

// Returns an empty string when the text is properly refused or the peptide read from it passes
// each check, else a description of the first failure. A read peptide is checked twice, with
// monoisotopic and then with average masses.
std::string check(const ptx::Chemistry& chemistry, const std::string& text) {
  Peptide peptide;
  const PeptideError error = read_peptide(chemistry, text.data(), text.size(), &peptide);
  if (!error.ok()) {
    if (error.message.empty()) return "a refusal without a message";
    // Only a missing residue lies at the end of the text ("[Acetyl]-"), past its last byte.
    const bool at_end = error.status == PeptideStatus::kEmptySequence && error.offset == text.size();
    // For the nine bytes of "[Acetyl]-", offset 9 passes only with kEmptySequence; with another
    // status the last valid offset is 8.
    if (error.offset >= text.size() && !at_end) {
      return "offset " + std::to_string(error.offset) + " outside the text of " +
             std::to_string(text.size()) + " bytes: " + error.message;
    }
    return "";
  }
  for (const bool average : {false, true}) {
    const double mass = peptide_mass(peptide, average);
    if (!std::isfinite(mass)) return "a read peptide of mass " + std::to_string(mass);
    const std::vector<double>& residues = average ? peptide.average : peptide.mono;
    const double n_term = average ? peptide.n_term_average : peptide.n_term_mono;
    const double c_term = average ? peptide.c_term_average : peptide.c_term_mono;
    // plain is the signed sum of terminals and residues, without deltas. magnitude sums absolute
    // values, so that large terms of opposite sign do not shrink the tolerance below their
    // rounding error.
    double plain = n_term, magnitude = std::fabs(n_term) + std::fabs(c_term);
    for (double r : residues) {
      plain += r;
      magnitude += std::fabs(r);
    }
    plain += c_term;
    double deltas = 0.0;
    for (const auto& entry : peptide.deltas) deltas += std::fabs(entry.second);
    // The fragment ions of one peptide add up to it.
    std::vector<double> b, y;
    const PeptideError eb = fragment_masses(peptide, IonType::b, average, &b);
    const PeptideError ey = fragment_masses(peptide, IonType::y, average, &y);
    if (!eb.ok() || !ey.ok()) return "fragments refused: " + eb.message + ey.message;
    const size_t n = residues.size();
    // n residues give n - 1 ions of each type. An empty residue list must give none, hence the 1
    // in place of n.
    if (b.size() + 1 != (n > 0 ? n : 1) || y.size() != b.size()) return "fragment counts";
    for (size_t i = 0; i < b.size(); ++i) {
      // b[i] is the ion b(i+1) and its partner y(n-1-i) is stored at index n - 2 - i. With four
      // residues and i = 0, b1 pairs with y3 at y[2]. The count check above keeps the index from
      // wrapping below zero.
      const double sum = b[i] + y[n - 2 - i];
      // The constant keeps the tolerance above zero when the masses themselves are zero or tiny.
      const double scale = magnitude + deltas + std::fabs(b[i]) + std::fabs(y[n - 2 - i]) + 4.0;
      if (!near(sum, mass, scale)) {
        return "b" + std::to_string(i + 1) + " + y" + std::to_string(n - 1 - i) + " = " +
               std::to_string(sum) + ", the peptide " + std::to_string(mass);
      }
    }
    // The composition weighs what the peptide weighs without its deltas.
    const PeptideComposition composition = peptide_composition(peptide);
    // The composition is written out as formula text and weighed from that text, so this also
    // checks that composition_formula produces something formula_mass can read.
    const std::string formula = composition_formula(chemistry, composition);
    const ptx::FormulaMass weighed = ptx::formula_mass(chemistry, formula.c_str());
    if (!weighed.ok) {
      // A formula refused for its range is an accepted outcome, recognised by the word in the
      // message. Only the weight comparison is skipped; the fragment checks have already passed
      // for this mass kind.
      if (weighed.message.find("range") != std::string::npos) continue;  // past 32 bits
      return "the composition '" + formula + "' is not weighed: " + weighed.message;
    }
    double counted = 0.0;
    // Allows for rounding in the weighing, where positive and negative counts may cancel. 40 is
    // above the heaviest isotope mass in the configuration, about 33.97, so six atoms add 240 to
    // the scale. Counts can be negative, hence the absolute value.
    for (long c : composition.counts) counted += std::fabs(static_cast<double>(c)) * 40.0;
    const double got = average ? weighed.average : weighed.mono;
    if (!near(got, plain, magnitude + counted + 1.0)) {
      return "the composition '" + formula + "' weighs " + std::to_string(got) +
             ", the peptide less its deltas " + std::to_string(plain);
    }
  }
  return "";
}

}  // namespace

std::string peptide_invariant_failure(const uint8_t* data, size_t size) {
  // Built on the first call and reused, so a long run of inputs parses the configuration once.
  static const std::vector<std::shared_ptr<const ptx::Chemistry>> chemistries =
      build_chemistries();
  if (chemistries.size() != 3) return "the chemistries cannot be built";
  // Without a selector byte there is nothing to read from data, so the empty text goes to the
  // natural chemistry.
  if (size == 0) return check(*chemistries[0], std::string());
  // The first byte picks the chemistry modulo three: 'A' is 65, which leaves 2 and selects the
  // labelled one. The remaining bytes are the sequence, empty when the input is one byte long.
  const ptx::Chemistry& chemistry = *chemistries[data[0] % chemistries.size()];
  return check(chemistry, std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
}

}  // namespace ptxtest
