// Fragment ions: the neutral masses of the a, b, c, x, y and z ions of a read peptide.
#include <cmath>
#include <string>

#include "peptide/chemistry.h"
#include "peptide/peptide.h"

// Each enumerator's value is its letter, so the cast is the whole conversion, and
// fragment_range_error casts back the same way. On any other letter *type is left as it was.
bool ion_type_from_letter(char letter, IonType* type) {
  switch (letter) {
    case 'a': case 'b': case 'c': case 'x': case 'y': case 'z':
      *type = static_cast<IonType>(letter);
      return true;
    default:
      return false;
  }
}

PeptideError fragment_shift(const PeptideChemistry& chemistry, IonType type, bool average,
                            double* shift) {
  using Group = PeptideChemistry::Group;
  // The groups this type needs; the first one the table cannot weigh is the error.
  const Group* needed[3] = {&chemistry.h, nullptr, nullptr};
  // H is needed by every type, since fragment_masses takes it off for b and adds it for y, the
  // masses these shifts start from.
  if (type == IonType::a) needed[1] = &chemistry.co;
  if (type == IonType::c || type == IonType::z) needed[1] = &chemistry.nh3;
  if (type == IonType::x) {
    needed[1] = &chemistry.co;
    needed[2] = &chemistry.h2;
  }
  // The groups are checked in order with H first, so a table that lacks several always reports the
  // same one. *shift is not written on this path.
  for (const Group* group : needed) {
    if (group != nullptr && !group->ok) return group->error;
  }
  auto mass = [average](const Group& group) { return average ? group.average : group.mono; };
  *shift = 0.0;
  switch (type) {
    case IonType::a: *shift = -mass(chemistry.co); break;
    case IonType::c: *shift = mass(chemistry.nh3); break;
    case IonType::x: *shift = mass(chemistry.co) - mass(chemistry.h2); break;
    case IonType::z: *shift = -mass(chemistry.nh3); break;
    case IonType::b:
    case IonType::y: break;
  }
  return PeptideError();
}

PeptideError fragment_range_error(IonType type) {
  return refusal(PeptideStatus::kMassOutOfRange, 0,
                 std::string("a ") + static_cast<char>(type) +
                     " ion's mass is past a double's range");
}

// Entry i is the ion of i + 1 residues, counted from the N-terminus for a, b and c and from the
// C-terminus for x, y and z. Three residues thus give two masses.
PeptideError fragment_masses(const Peptide& peptide, IonType type, bool average,
                             std::vector<double>* masses) {
  masses->clear();
  const PeptideChemistry& chemistry = peptide_chemistry_of(peptide);
  double shift = 0.0;  // what the type adds to b (N-terminal ions) or to y (C-terminal ions)
  const PeptideError unweighable = fragment_shift(chemistry, type, average, &shift);
  if (!unweighable.ok()) return unweighable;
  const std::vector<double>& residues = average ? peptide.average : peptide.mono;
  const size_t n = residues.size();
  // A single residue has no bond to break: the result is an empty list and no error.
  if (n < 2) return PeptideError();
  masses->resize(n - 1);
  // Each place's deltas (0 the N-terminus, n + 1 the C-terminus), added after the residues as
  // peptide_mass adds them.
  std::vector<double> delta(n + 2, 0.0);
  for (const auto& [position, value] : peptide.deltas) {
    // Places outside 0..n + 1 are ignored.
    if (position < delta.size()) delta[position] = value;
  }
  const double h = average ? chemistry.h.average : chemistry.h.mono;
  const bool n_terminal = type == IonType::a || type == IonType::b || type == IonType::c;
  bool finite = true;
  if (n_terminal) {
    // With a free N-terminus, whose group is H, this starts at 0, so a b ion weighs just its
    // residues.
    double sum = (average ? peptide.n_term_average : peptide.n_term_mono) - h;
    // The deltas run in a sum of their own, so that they join the residues' sum last. The
    // terminus's delta is in every ion of the series.
    double d = delta[0];
    for (size_t i = 0; i + 1 < n; ++i) {
      sum += residues[i];
      d += delta[i + 1];
      (*masses)[i] = sum + shift + d;
      finite = finite && std::isfinite((*masses)[i]);
    }
  } else {
    // With a free C-terminus, O H, the added H makes this the mass of water, which a y ion carries
    // besides its residues.
    double sum = (average ? peptide.c_term_average : peptide.c_term_mono) + h;
    double d = delta[n + 1];
    for (size_t i = 0; i + 1 < n; ++i) {
      sum += residues[n - 1 - i];
      // Places are numbered from 1 and residues from 0. For n = 3 the first ion takes residues[2]
      // with delta[3], the second residues[1] with delta[2].
      d += delta[n - i];
      (*masses)[i] = sum + shift + d;
      finite = finite && std::isfinite((*masses)[i]);
    }
  }
  // One mass that is not finite refuses the whole series, so a caller never gets part of it.
  if (!finite) {
    masses->clear();
    return fragment_range_error(type);
  }
  return PeptideError();
}
