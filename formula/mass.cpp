// Weighing formulas: formula_to_numeric, the two masses and the mass-function setting.
//
// formula_to_numeric gives exactly the sum that a full multiplier list would give, added from
// position 0 upward with one rounding per addition, but without allocating: the counts go into
// the index's scratch, a bit per position marks the positions the formula wrote, and only those
// are added, in table order. The positions it leaves out hold 0, and adding 0 x v changes no sum
// when v is finite (the sum is never -0.0, as it starts at +0.0). When a value is not finite
// (0 x inf is NaN) the sum runs over every position, as the list would. Whether the table's own
// mass arrays are finite is known from the index; other values are looked at on every call.
#include "chemconfig/element_table.h"
#include "formula/formula.h"
#include "formula/multiplier_walk.h"

namespace {

// The sum over the positions marked in touched, in table order; clears the scratch it reads.
double sum_touched(formula_index::SymbolIndex& index, const double* values) {
  int* counts = index.scratch_count;
  uint64_t* touched = index.scratch_touched;
  double sum = 0.0;
  for (int w = 0; w < index.touched_words; ++w) {
    uint64_t bits = touched[w];
    touched[w] = 0;
    while (bits != 0) {
      const int j = w * 64 + __builtin_ctzll(bits);
      sum += static_cast<double>(counts[j]) * values[j];
      counts[j] = 0;
      bits &= bits - 1;
    }
  }
  return sum;
}

// The sum over every position, as the full list gives it; clears the scratch.
double sum_all(formula_index::SymbolIndex& index, const double* values) {
  int* counts = index.scratch_count;
  double sum = 0.0;
  for (int i = 0; i < index.count; ++i) {
    sum += static_cast<double>(counts[i]) * values[i];
    counts[i] = 0;
  }
  for (int w = 0; w < index.touched_words; ++w) index.scratch_touched[w] = 0;
  return sum;
}

// Whether values are all finite, known from the index for the table's own mass arrays.
bool finite_values(const formula_index::SymbolIndex& index, const double* values) {
  return values == index.monoisotopic_mass ? index.monoisotopic_finite
         : values == index.average_mass    ? index.average_finite
                                           : formula_index::values_all_finite(values, index.count);
}

// Adds a count into the index's scratch and marks its position.
auto counter(formula_index::SymbolIndex& index) {
  int* counts = index.scratch_count;
  uint64_t* touched = index.scratch_touched;
  return [counts, touched](int j, int value) {
    touched[j >> 6] |= uint64_t{1} << (j & 63);
    return !__builtin_add_overflow(counts[j], value, &counts[j]);
  };
}

}  // namespace

double formula_to_numeric(const char* formula, const double* values) {
  formula_index::SymbolIndex& index = formula_index::current_symbol_index();
  formula_index::walk_multipliers(index, formula, counter(index),
                                  formula_index::CFatalFailures{formula});
  return finite_values(index, values) ? sum_touched(index, values) : sum_all(index, values);
}

FormulaReading formula_read_mass(const char* text, const double* values) {
  formula_index::SymbolIndex& index = formula_index::current_symbol_index();
  FormulaReading r = {0, 0, 0, false, 0.0};
  // The failures as the reading's findings: the first undefined symbol, any count out of range.
  struct Findings {
    FormulaReading& r;
    const char* text;
    void undefined(const formula_text::CTermCursor& c) {
      if (r.undefined_length != 0) return;
      r.undefined = static_cast<size_t>(c.symbol() - text);
      r.undefined_length = c.length();
    }
    void count_out_of_range(const formula_text::CTermCursor&) { r.out_of_range = true; }
    void sum_out_of_range(const formula_text::CTermCursor&) { r.out_of_range = true; }
  };
  const char* stop =
      formula_index::walk_multipliers(index, text, counter(index), Findings{r, text});
  r.length = static_cast<size_t>(stop - text);
  const double sum =
      finite_values(index, values) ? sum_touched(index, values) : sum_all(index, values);
  if (r.undefined_length == 0 && !r.out_of_range) r.mass = sum;
  return r;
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
