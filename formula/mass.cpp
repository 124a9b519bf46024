// Weighing formulas: formula_to_numeric, the two masses and the mass-function setting.
//
// formula_to_numeric gives exactly the sum that a full multiplier list would give, added from
// position 0 upward with one rounding per addition, but without allocating: the counts go into
// the index's scratch and only the positions the formula wrote are added, in table order. The
// positions it leaves out hold 0, and adding 0 x v changes no sum when v is finite (the sum is
// never -0.0, as it starts at +0.0). When a value is not finite (0 x inf is NaN) the sum runs
// over every position, as the list would.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "chemconfig/element_table.h"
#include "formula/formula.h"
#include "formula/multiplier_walk.h"

namespace {

// A double is not finite when its exponent bits are all set; adding one unit of the exponent
// to the masked exponent carries into bit 63 exactly then. One OR per value, no branch.
bool all_finite(const double* values, int count) {
  constexpr uint64_t kExponent = 0x7FF0000000000000ull;
  constexpr uint64_t kExponentUnit = 0x0010000000000000ull;
  uint64_t carry = 0;
  for (int i = 0; i < count; ++i) {
    uint64_t bits;
    std::memcpy(&bits, &values[i], sizeof bits);
    carry |= (bits & kExponent) + kExponentUnit;
  }
  return (carry >> 63) == 0;
}

}  // namespace

double formula_to_numeric(const char* formula, const double* values) {
  formula_index::SymbolIndex& index = formula_index::current_symbol_index();
  int* counts = index.scratch_count;
  unsigned char* marks = index.scratch_mark;
  int* touched = index.scratch_touched;
  int n_touched = 0;
  formula_index::walk_multipliers(index, formula, [&](int j, int value) {
    if (marks[j] == 0) {
      marks[j] = 1;
      touched[n_touched++] = j;
    }
    return !__builtin_add_overflow(counts[j], value, &counts[j]);
  });

  const int count = index.count;
  double sum = 0.0;
  if (n_touched == 0 && count <= 0) return sum;
  if (all_finite(values, count)) {
    std::sort(touched, touched + n_touched);
    for (int t = 0; t < n_touched; ++t) {
      const int j = touched[t];
      if (counts[j] != 0) sum += static_cast<double>(counts[j]) * values[j];
    }
  } else {
    for (int i = 0; i < count; ++i) sum += static_cast<double>(counts[i]) * values[i];
  }
  for (int t = 0; t < n_touched; ++t) {
    counts[touched[t]] = 0;
    marks[touched[t]] = 0;
  }
  return sum;
}

double formula_monoisotopic_mass(const char* formula) {
  ensure_elements_loaded();
  return formula_to_numeric(formula, formula_elements.monoisotopic_mass);
}

double formula_average_mass(const char* formula) {
  ensure_elements_loaded();
  return formula_to_numeric(formula, formula_elements.average_mass);
}

// Constant-initialised, so it holds before any code of the process runs.
static FormulaMassFunction mass_function = formula_monoisotopic_mass;

FormulaMassFunction get_mass_function() { return mass_function; }
