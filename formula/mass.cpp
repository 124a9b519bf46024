// Weighing formulas: formula_to_numeric, the two masses and the mass-function setting.
//
// formula_to_numeric gives exactly the sum that a full multiplier list would give, added from
// position 0 upward with one rounding per addition, but without allocating: the counts go into
// the index's scratch, a bit per position marks the positions the formula wrote, and only those
// are added, in table order. The positions it leaves out hold 0, and adding 0 x v changes no sum
// when v is finite (the sum is never -0.0, as it starts at +0.0). When a value is not finite
// (0 x inf is NaN) the sum runs over every position, as the list would. Whether the table's own
// mass arrays are finite is known from the index; other values are looked at on every call.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "chemconfig/element_table.h"
#include "chemistry/state.h"
#include "formula/formula.h"
#include "formula/multiplier_walk.h"
#include "formula/read_masses.h"

namespace {

// Where one weighing adds its counts: one count per position, all 0 between calls, and one bit
// per position (in words of 64) for the positions the call has written. The process state's is
// its index's; a value build's chemistry is read from several threads, so each weighing over it
// has scratch of its own, on the stack for tables of up to kLocalPositions elements.
struct Scratch {
  int* counts;
  uint64_t* touched;
};

// The words of touched bits for the index's positions (the index's own scratch has as many).
inline int touched_words(const formula_index::SymbolIndex& index) { return index.touched_words; }

constexpr int kLocalPositions = 256;

class CLocalScratch {
 public:
  explicit CLocalScratch(const formula_index::SymbolIndex& index) {
    const int count = index.count > 0 ? index.count : 0;
    const int words = touched_words(index);
    if (count <= kLocalPositions) {
      std::memset(local_counts_, 0, sizeof(int) * static_cast<size_t>(count));
      std::memset(local_touched_, 0, sizeof(uint64_t) * static_cast<size_t>(words));
      scratch_ = Scratch{local_counts_, local_touched_};
    } else {
      heap_counts_.assign(static_cast<size_t>(count), 0);
      heap_touched_.assign(static_cast<size_t>(words), 0);
      scratch_ = Scratch{heap_counts_.data(), heap_touched_.data()};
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
double sum_touched(const formula_index::SymbolIndex& index, Scratch scratch,
                   const double* values) {
  int* counts = scratch.counts;
  uint64_t* touched = scratch.touched;
  double sum = 0.0;
  const int words = touched_words(index);
  for (int w = 0; w < words; ++w) {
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
double sum_all(const formula_index::SymbolIndex& index, Scratch scratch, const double* values) {
  int* counts = scratch.counts;
  double sum = 0.0;
  for (int i = 0; i < index.count; ++i) {
    sum += static_cast<double>(counts[i]) * values[i];
    counts[i] = 0;
  }
  for (int w = 0, words = touched_words(index); w < words; ++w) scratch.touched[w] = 0;
  return sum;
}

// Whether values are all finite, known from the index for the table's own mass arrays.
bool finite_values(const formula_index::SymbolIndex& index, const double* values) {
  return values == index.monoisotopic_mass ? index.monoisotopic_finite
         : values == index.average_mass    ? index.average_finite
                                           : formula_index::values_all_finite(values, index.count);
}

// Adds a count into the scratch and marks its position.
auto counter(Scratch scratch) {
  int* counts = scratch.counts;
  uint64_t* touched = scratch.touched;
  return [counts, touched](int j, int value) {
    touched[j >> 6] |= uint64_t{1} << (j & 63);
    return !__builtin_add_overflow(counts[j], value, &counts[j]);
  };
}

double weigh(const formula_index::SymbolIndex& index, Scratch scratch, const char* formula,
             const double* values) {
  formula_index::walk_multipliers(index, formula, counter(scratch),
                                  formula_index::CFatalFailures{formula});
  return finite_values(index, values) ? sum_touched(index, scratch, values)
                                      : sum_all(index, scratch, values);
}

// The reading of text into the scratch's counts, its findings noted instead of ending the
// process; the mass is left for the caller to sum.
FormulaReading read_counts(const formula_index::SymbolIndex& index, Scratch scratch,
                           const char* text) {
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
  return r;
}

FormulaReading read_mass(const formula_index::SymbolIndex& index, Scratch scratch,
                         const char* text, const double* values) {
  FormulaReading r = read_counts(index, scratch, text);
  const double sum =
      finite_values(index, values) ? sum_touched(index, scratch, values) : sum_all(index, scratch, values);
  if (r.undefined_length == 0 && !r.out_of_range) r.mass = sum;
  return r;
}

Scratch index_scratch(formula_index::SymbolIndex& index) {
  return Scratch{index.scratch_count, index.scratch_touched};
}

}  // namespace

namespace {

// The process state's weighing: its own index and the index's scratch (the process interface is
// for one thread). Kept apart from the value states' path, whose stack scratch it does not need.
inline double weigh_in_process(const char* formula, const double* values) {
  formula_index::SymbolIndex& index = chemistry_state::process::symbol_index;
  if (!index.current(::formula_elements)) {
    formula_index::rebuild_symbol_index(chemistry_state::process_state);
  }
  return weigh(index, index_scratch(index), formula, values);
}

// A value state's weighing, with scratch of its own: the state may be read by several threads.
__attribute__((noinline)) double weigh_in_value_state(const char* formula, const double* values) {
  formula_index::SymbolIndex& index = formula_index::current_symbol_index();
  CLocalScratch local(index);
  return weigh(index, local.scratch(), formula, values);
}

}  // namespace

double formula_to_numeric(const char* formula, const double* values) {
  if (chemistry_state::on_process()) return weigh_in_process(formula, values);
  return weigh_in_value_state(formula, values);
}

FormulaReading formula_read_mass(const char* text, const double* values) {
  formula_index::SymbolIndex& index = formula_index::current_symbol_index();
  if (chemistry_state::on_process()) return read_mass(index, index_scratch(index), text, values);
  CLocalScratch local(index);
  return read_mass(index, local.scratch(), text, values);
}

FormulaReading formula_read_masses(const char* text, const double* mono, const double* average,
                                   double* average_mass) {
  formula_index::SymbolIndex& index = formula_index::current_symbol_index();
  CLocalScratch local(index);
  const Scratch scratch = local.scratch();
  FormulaReading r = read_counts(index, scratch, text);
  // Both sums over the one reading, each added in table order as its own weighing adds it.
  double sum_mono = 0.0, sum_average = 0.0;
  if (finite_values(index, mono) && finite_values(index, average)) {
    for (int w = 0, words = touched_words(index); w < words; ++w) {
      uint64_t bits = scratch.touched[w];
      while (bits != 0) {
        const int j = w * 64 + __builtin_ctzll(bits);
        sum_mono += static_cast<double>(scratch.counts[j]) * mono[j];
        sum_average += static_cast<double>(scratch.counts[j]) * average[j];
        bits &= bits - 1;
      }
    }
  } else {
    for (int i = 0; i < index.count; ++i) {
      sum_mono += static_cast<double>(scratch.counts[i]) * mono[i];
      sum_average += static_cast<double>(scratch.counts[i]) * average[i];
    }
  }
  if (r.undefined_length == 0 && !r.out_of_range) {
    r.mass = sum_mono;
    *average_mass = sum_average;
  }
  return r;
}

int formula_nonfinite_element(const char* text, const double* values) {
  formula_index::SymbolIndex& index = formula_index::current_symbol_index();
  CLocalScratch local(index);
  const Scratch scratch = local.scratch();
  const FormulaReading r = read_counts(index, scratch, text);
  if (r.undefined_length != 0 || r.out_of_range) return -1;
  // The sum as sum_all adds it, watched term by term (only on a refusal's path, so plainly).
  double sum = 0.0;
  for (int i = 0; i < index.count; ++i) {
    sum += static_cast<double>(scratch.counts[i]) * values[i];
    if (!std::isfinite(sum)) return i;
  }
  return -1;
}

double formula_monoisotopic_mass(const char* formula) {
  ensure_elements_loaded();
  if (chemistry_state::on_process()) {
    return weigh_in_process(formula, ::formula_elements.monoisotopic_mass);
  }
  return weigh_in_value_state(formula, chemistry_state::st().formula_elements.monoisotopic_mass);
}

double formula_average_mass(const char* formula) {
  ensure_elements_loaded();
  if (chemistry_state::on_process()) {
    return weigh_in_process(formula, ::formula_elements.average_mass);
  }
  return weigh_in_value_state(formula, chemistry_state::st().formula_elements.average_mass);
}

// Constant-initialised, so it holds before any code of the process runs.
static FormulaMassFunction mass_function = formula_monoisotopic_mass;

FormulaMassFunction get_mass_function() { return mass_function; }
