// Configurations for the pxchem tests: a small element table, the twenty residues and a few
// modifications, clean; and variants with the faults the tool must report.
#pragma once

#include <string>

namespace ptxtest {

// H, C, N, O, S, P with their isotopes.
extern const char kElements[];
// The residues: A and M with ids and pK values, the others with formulas only, and 'o' (the
// CNBr residue) with a formula of its own.
extern const char kResidues[];
// Carbamidomethyl (fixed on C), Oxidation (variable on M), Acetyl (N-terminal),
// Amidated (C-terminal, variable at any residue), Phospho (S, T, Y).
extern const char kModifications[];

// A whole pxconfig.xml of the three sections, with extra text before </modifications>.
std::string config_with(const std::string& extra_mods = "", const std::string& extra_residues = "");

}  // namespace ptxtest
