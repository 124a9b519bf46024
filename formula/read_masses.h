// Internal to the library: both masses of a formula in one reading, for the weighing over a
// built chemistry (ptx::formula_mass).
#pragma once

#include "formula/formula.h"

// formula_read_mass with mono as values, the average masses summed from the same reading into
// *average_mass (set only where the reading's mass is). Each sum is the one formula_read_mass
// gives for its values, to the last bit. Uses scratch of its own: safe from several threads over
// one state.
FormulaReading formula_read_masses(const char* text, const double* mono, const double* average,
                                   double* average_mass);
