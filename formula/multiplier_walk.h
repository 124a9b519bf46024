// The walk of formula_to_multiplier_list over a formula text, shared by the multiplier list
// and the mass route so that both resolve, consume and fail in exactly the same way. Internal
// to the formula module.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formula/formula_error.h"
#include "formula/symbol_index.h"
#include "formula/term_reader.h"

namespace formula_index {

// Walks formula term by term. For every table position j whose symbol equals the term's symbol,
// in table order, the count is read anew at the current text position (so the first match
// consumes it and a later one reads the text after it) and add(j, count) is called, which adds
// it to what position j holds and returns false when the sum leaves the 32-bit range. A term
// without letters matches nothing and consumes nothing. Ends the process through the formula
// module's reports for a symbol the table does not define, a count outside the 32-bit range and
// a sum that leaves it.
template <typename Add>
inline void walk_multipliers(const SymbolIndex& index, const char* formula, Add&& add) {
  if (*formula == '\0') return;
  const char* p = formula;
  for (;;) {
    const char* symbol = p;
    uint64_t key = 0;
    const size_t n = scan_symbol(p, key);
    if (n != 0) {
      int j = index.find(symbol, n, key);
      if (j < 0) formula_error::report_undefined_element(symbol, n, formula);
      do {
        bool out_of_range = false;
        const int count = formula_text::read_count_or_one(p, out_of_range);
        if (out_of_range) formula_error::report_count_out_of_range(symbol, n, formula);
        if (!add(j, count)) formula_error::report_count_sum_out_of_range(symbol, n, formula);
        j = index.next[j];
      } while (j >= 0);
    }
    const char c = *p++;
    if (c != ' ' || *p == '\0') return;
  }
}

}  // namespace formula_index
