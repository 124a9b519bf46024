// The walk of formula_to_multiplier_list over a formula text, shared by the multiplier list
// and the mass route so that both resolve, consume and fail in exactly the same way. Internal
// to the formula module.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formula/symbol_index.h"
#include "formula/term_reader.h"

namespace formula_index {

// The diagnostic line and the fatal message for a symbol (the run of n letters) that the
// element table does not define, in the formula text formula. Ends the process.
[[noreturn]] void report_undefined_element(const char* symbol, size_t n, const char* formula);

// Walks formula term by term. For every table position j whose symbol equals the term's symbol,
// in table order, the count is read anew at the current text position (so the first match
// consumes it and a later one reads the text after it) and store(j, count) is called. A term
// without letters matches nothing and consumes nothing; a symbol the table does not define
// ends the process through report_undefined_element.
template <typename Store>
inline void walk_multipliers(const SymbolIndex& index, const char* formula, Store&& store) {
  if (*formula == '\0') return;
  const char* p = formula;
  for (;;) {
    const char* symbol = p;
    uint64_t key = 0;
    const size_t n = scan_symbol(p, key);
    if (n != 0) {
      int j = index.find(symbol, n, key);
      if (j < 0) report_undefined_element(symbol, n, formula);
      do {
        store(j, formula_text::read_count_or_one(p));
        j = index.next[j];
      } while (j >= 0);
    }
    const char c = *p++;
    if (c != ' ' || *p == '\0') return;
  }
}

}  // namespace formula_index
