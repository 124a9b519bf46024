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
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "chemconfig/element_table.h"
#include "formula/formula.h"
#include "formula/multiplier_walk.h"

namespace {

// A double is not finite when its exponent bits are all set; adding one unit of the exponent
// to the masked exponent carries into bit 63 exactly then. Four independent OR chains, two
// values per SSE2 register, keep the scan of a table of 80 values to a few dozen cycles.
bool all_finite(const double* values, int count) {
  constexpr uint64_t kExponent = 0x7FF0000000000000ull;
  constexpr uint64_t kExponentUnit = 0x0010000000000000ull;
  int i = 0;
  uint64_t carry = 0;
#if defined(__SSE2__)
  const __m128i exponent = _mm_set1_epi64x(static_cast<long long>(kExponent));
  const __m128i unit = _mm_set1_epi64x(static_cast<long long>(kExponentUnit));
  __m128i c0 = _mm_setzero_si128(), c1 = c0, c2 = c0, c3 = c0;
  auto step = [&](__m128i& c, int at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + at));
    c = _mm_or_si128(c, _mm_add_epi64(_mm_and_si128(v, exponent), unit));
  };
  for (; i + 8 <= count; i += 8) {
    step(c0, i);
    step(c1, i + 2);
    step(c2, i + 4);
    step(c3, i + 6);
  }
  const __m128i c = _mm_or_si128(_mm_or_si128(c0, c1), _mm_or_si128(c2, c3));
  // Bit 63 of either lane (the sign bits of the two doubles).
  if (_mm_movemask_pd(_mm_castsi128_pd(c)) != 0) carry = uint64_t{1} << 63;
#endif
  for (; i < count; ++i) {
    uint64_t bits;
    std::memcpy(&bits, &values[i], sizeof bits);
    carry |= (bits & kExponent) + kExponentUnit;
  }
  return (carry >> 63) == 0;
}

void sort_positions(int* positions, int n) {
  if (n > 16) {
    std::sort(positions, positions + n);
    return;
  }
  for (int i = 1; i < n; ++i) {
    const int v = positions[i];
    int k = i;
    for (; k > 0 && positions[k - 1] > v; --k) positions[k] = positions[k - 1];
    positions[k] = v;
  }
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
    counts[j] = value;
  });

  const int count = index.count;
  double sum = 0.0;
  if (n_touched == 0 && count <= 0) return sum;
  if (all_finite(values, count)) {
    sort_positions(touched, n_touched);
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
