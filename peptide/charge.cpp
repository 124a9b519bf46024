// Net charge and isoelectric point over a chemistry's pK values (peptide/charge.h).
#include "peptide/charge.h"

#include <cmath>
#include <cstring>

#include "chemistry/chemistry_data.h"
#include "chemistry/state.h"
#include "peptide/chemistry.h"
#include "residues/amino_acids.h"

namespace {

// kNoPkValue marks an absent group, so it must be filtered out here before a pK reaches the charge
// sums.
bool has_group(double pk) { return pk != kNoPkValue; }

// The free terminal groups, weighed over the chemistry; NaN when it cannot weigh them.
double free_group_mass(const ptx::Chemistry& chemistry, const char* formula) {
  const ptx::FormulaMass mass = ptx::formula_mass(chemistry, formula);
  // NaN equals nothing, so a terminus whose group cannot be weighed fails the equality test in
  // charge_groups and adds no pK.
  return mass.ok ? mass.mono : NAN;
}

// Place 0 is the N-terminus and residues.size() + 1 the C-terminus; a bracket formula or a delta
// there means the terminal group is no longer the free one.
bool bracketed(const Peptide& peptide, size_t place) {
  for (const auto& b : peptide.bracket_formulas) {
    if (b.first == place) return true;
  }
  for (const auto& d : peptide.deltas) {
    if (d.first == place) return true;
  }
  return false;
}

}  // namespace

ChargeGroups charge_groups(const ptx::Chemistry& chemistry, const Peptide& peptide) {
  ChargeGroups groups;
  const size_t n = peptide.residues.size();
  // front() and back() below need at least one residue.
  if (n == 0) return groups;
  const std::vector<PeptideLetter> letters = peptide_letters(chemistry);
  const ptx::ChemistryReading reading(chemistry);
  const AminoAcid* table = chemistry_state::st().aaTable;
  if (table == nullptr) return groups;
  auto record = [&](char letter) -> const AminoAcid& {
    char source = letter;
    for (const PeptideLetter& l : letters) {
      if (l.symbol == letter && l.in_symbols) source = l.source;
    }
    // The mask keeps the index within 0 to 127 even where char is signed.
    return table[static_cast<unsigned char>(source) & 0x7F];
  };
  // The terminal pK values count only over the free groups.
  const bool free_n = !bracketed(peptide, 0) &&
                      peptide.n_term_mono == free_group_mass(chemistry, "H");
  const bool free_c = !bracketed(peptide, n + 1) &&
                      peptide.c_term_mono == free_group_mass(chemistry, "O H");
  // In a peptide of one residue both names refer to the same record, which then supplies both
  // terminal pK values.
  const AminoAcid& first = record(peptide.residues.front());
  const AminoAcid& last = record(peptide.residues.back());
  if (free_n && has_group(first.pkNterm)) groups.basic.push_back(first.pkNterm);
  if (free_c && has_group(last.pkCterm)) groups.acidic.push_back(last.pkCterm);
  for (const char c : peptide.residues) {
    const AminoAcid& r = record(c);
    if (has_group(r.pkBside)) groups.basic.push_back(r.pkBside);
    if (has_group(r.pkAside)) groups.acidic.push_back(r.pkAside);
  }
  return groups;
}

// Each group adds its charged fraction: at pH 7 a basic pK of 9 gives 1 / (1 + 10^-2), about
// +0.990, and an acidic pK of 4 about -0.999.
double net_charge(const ChargeGroups& groups, double ph) {
  double charge = 0.0;
  for (double pk : groups.basic) charge += 1.0 / (1.0 + std::pow(10.0, ph - pk));
  for (double pk : groups.acidic) charge -= 1.0 / (1.0 + std::pow(10.0, pk - ph));
  return charge;
}

bool isoelectric_point(const ChargeGroups& groups, double* pi) {
  // With only one kind of group the charge never crosses zero, so there is no root and *pi stays
  // unset.
  if (groups.basic.empty() || groups.acidic.empty()) return false;
  // The charge falls with the pH; the root lies between the lowest and highest pK, widened.
  double low = 0.0, high = 14.0;
  // Ten units past a pK its group is almost fully charged or neutral, so the ends differ in sign.
  // Basic 12.5 and acidic 3 give -7 to 22.5, which takes 16 halvings.
  for (double pk : groups.basic) low = std::fmin(low, pk - 10.0), high = std::fmax(high, pk + 10.0);
  for (double pk : groups.acidic) low = std::fmin(low, pk - 10.0), high = std::fmax(high, pk + 10.0);
  while (high - low > 0.0005) {
    const double mid = (low + high) / 2.0;
    if (net_charge(groups, mid) > 0.0) {
      low = mid;
    } else {
      high = mid;
    }
  }
  *pi = (low + high) / 2.0;
  return true;
}

PeptideError net_charge(const ptx::Chemistry& chemistry, const char* text, size_t length,
                        double ph, double* charge) {
  Peptide peptide;
  PeptideError error = read_peptide(chemistry, text, length, &peptide);
  // On a read error *charge is left untouched; a peptide without groups gives 0.
  if (error.ok()) *charge = net_charge(charge_groups(chemistry, peptide), ph);
  return error;
}
