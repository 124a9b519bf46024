// Weighing formulas: formula_to_numeric, the two masses and the mass-function setting.
//
// formula_to_numeric gives exactly the sum that a full multiplier list would give, added from
// position 0 upward with one rounding per addition, but without allocating: the counts go into
// the index's scratch, a bit per position marks the positions the formula wrote, and only those
// are added, in table order. The positions it leaves out hold 0, and adding 0 x v changes no sum
// when v is finite (the sum is never -0.0, as it starts at +0.0). When a value is not finite
// (0 x inf is NaN) the sum runs over every position, as the list would. Whether the table's own
// mass arrays are finite is known from the index; other values are looked at on every call.
#include <cstdint>
#include <cstring>
#include <vector>

#include "chemconfig/element_table.h"
#include "chemistry/state.h"
#include "formula/formula.h"
#include "formula/multiplier_walk.h"

namespace {

// Where one weighing adds its counts: one count per position, all 0 between calls, and one bit
// per position (in words of 64) for the positions the call has written. The process state's is
// its index's; a value build's chemistry is read from several threads, so each weighing over it
// has scratch of its own, on the stack for tables of up to kLocalPositions elements.
struct Scratch {
  int* counts;
  uint64_t* touched;
  int words;
};

constexpr int kLocalPositions = 256;

class CLocalScratch {
 public:
  explicit CLocalScratch(const formula_index::SymbolIndex& index) {
    const int count = index.count > 0 ? index.count : 0;
    const int words = (count + 63) / 64;
    if (count <= kLocalPositions) {
      std::memset(local_counts_, 0, sizeof(int) * static_cast<size_t>(count));
      std::memset(local_touched_, 0, sizeof(uint64_t) * static_cast<size_t>(words));
      scratch_ = Scratch{local_counts_, local_touched_, words};
    } else {
      heap_counts_.assign(static_cast<size_t>(count), 0);
      heap_touched_.assign(static_cast<size_t>(words), 0);
      scratch_ = Scratch{heap_counts_.data(), heap_touched_.data(), words};
    }
  }
  Scratch& scratch() { return scratch_; }

 private:
  int local_counts_[kLocalPositions];
  uint64_t local_touched_[kLocalPositions / 64];
  std::vector<int> heap_counts_;
  std::vector<uint64_t> heap_touched_;
  Scratch scratch_;
};

// The sum over the positions marked in touched, in table order; clears the scratch it reads.
double sum_touched(const Scratch& scratch, const double* values) {
  int* counts = scratch.counts;
  uint64_t* touched = scratch.touched;
  double sum = 0.0;
  for (int w = 0; w < scratch.words; ++w) {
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
double sum_all(const formula_index::SymbolIndex& index, const Scratch& scratch,
               const double* values) {
  int* counts = scratch.counts;
  double sum = 0.0;
  for (int i = 0; i < index.count; ++i) {
    sum += static_cast<double>(counts[i]) * values[i];
    counts[i] = 0;
  }
  for (int w = 0; w < scratch.words; ++w) scratch.touched[w] = 0;
  return sum;
}

// Whether values are all finite, known from the index for the table's own mass arrays.
bool finite_values(const formula_index::SymbolIndex& index, const double* values) {
  return values == index.monoisotopic_mass ? index.monoisotopic_finite
         : values == index.average_mass    ? index.average_finite
                                           : formula_index::values_all_finite(values, index.count);
}

// Adds a count into the scratch and marks its position.
auto counter(const Scratch& scratch) {
  int* counts = scratch.counts;
  uint64_t* touched = scratch.touched;
  return [counts, touched](int j, int value) {
    touched[j >> 6] |= uint64_t{1} << (j & 63);
    return !__builtin_add_overflow(counts[j], value, &counts[j]);
  };
}

double weigh(const formula_index::SymbolIndex& index, const Scratch& scratch, const char* formula,
             const double* values) {
  formula_index::walk_multipliers(index, formula, counter(scratch),
                                  formula_index::CFatalFailures{formula});
  return finite_values(index, values) ? sum_touched(scratch, values)
                                      : sum_all(index, scratch, values);
}

FormulaReading read_mass(const formula_index::SymbolIndex& index, const Scratch& scratch,
                         const char* text, const double* values) {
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
      formula_index::walk_multipliers(index, text, counter(scratch), Findings{r, text});
  r.length = static_cast<size_t>(stop - text);
  const double sum =
      finite_values(index, values) ? sum_touched(scratch, values) : sum_all(index, scratch, values);
  if (r.undefined_length == 0 && !r.out_of_range) r.mass = sum;
  return r;
}

Scratch index_scratch(formula_index::SymbolIndex& index) {
  return Scratch{index.scratch_count, index.scratch_touched, index.touched_words};
}

}  // namespace

double formula_to_numeric(const char* formula, const double* values) {
  formula_index::SymbolIndex& index = formula_index::current_symbol_index();
  if (chemistry_state::on_process()) return weigh(index, index_scratch(index), formula, values);
  CLocalScratch local(index);
  return weigh(index, local.scratch(), formula, values);
}

FormulaReading formula_read_mass(const char* text, const double* values) {
  formula_index::SymbolIndex& index = formula_index::current_symbol_index();
  if (chemistry_state::on_process()) return read_mass(index, index_scratch(index), text, values);
  CLocalScratch local(index);
  return read_mass(index, local.scratch(), text, values);
}

double formula_monoisotopic_mass(const char* formula) {
  ensure_elements_loaded();
  return formula_to_numeric(formula, chemistry_state::st().formula_elements.monoisotopic_mass);
}

double formula_average_mass(const char* formula) {
  ensure_elements_loaded();
  return formula_to_numeric(formula, chemistry_state::st().formula_elements.average_mass);
}

// Constant-initialised, so it holds before any code of the process runs.
static FormulaMassFunction mass_function = formula_monoisotopic_mass;

FormulaMassFunction get_mass_function() { return mass_function; }
