// The net charge of a peptide or protein at a pH, and its isoelectric point, over a chemistry's
// pK values (each letter's record in the residue table: a letter of aaSymbols through its
// source letter, so B as D, X as L and Z as E; 'o' and every other letter through its own).
//
// The groups: the first residue's pkNterm and every residue's pkBside are basic, +1 / (1 +
// 10^(pH - pK)); the last residue's pkCterm and every residue's pkAside acidic, -1 / (1 +
// 10^(pK - pH)) (Henderson-Hasselbalch). kNoPkValue (-98) is no group. A terminus whose group is
// not the free one (H at the N-terminus, O H at the C-terminus: a fixed acetylation or
// amidation, or a bracket on it) has no terminal pK.
//
// Sequences are read as read_peptide reads them over the chemistry (bracket notation); bad
// input comes back as the PeptideError. Safe from several threads at once.
#pragma once

#include <cstddef>
#include <vector>

#include "chemistry/chemistry.h"
#include "peptide/peptide.h"

// The ionisable groups of a read peptide: the pK of each, basic or acidic.
struct ChargeGroups {
  std::vector<double> basic;
  std::vector<double> acidic;
};

// The groups of a peptide read over chemistry (peptide.chemistry must be the same).
ChargeGroups charge_groups(const ptx::Chemistry& chemistry, const Peptide& peptide);

// The net charge of the groups at pH.
double net_charge(const ChargeGroups& groups, double ph);

// The pH at which the net charge is 0, found by bisection to within 0.001 pH units (the
// value returned is within 0.0005 of the root). False when there is no such pH: no basic or
// no acidic group, so that the charge keeps its sign at every pH.
bool isoelectric_point(const ChargeGroups& groups, double* pi);

// The sequence read, then its net charge at pH (a finite number) into *charge.
PeptideError net_charge(const ptx::Chemistry& chemistry, const char* text, size_t length,
                        double ph, double* charge);
