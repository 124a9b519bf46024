// The walk of formula_to_multiplier_list over a formula text, shared by the multiplier list,
// the masses and formula_read_mass so that all of them resolve, consume and fail in exactly the
// same way. Internal to the formula module.
#pragma once

#include "formula/formula_error.h"
#include "formula/symbol_index.h"
#include "formula/term_cursor.h"

namespace formula_index {

// The failures of the weighing: each ends the process with the formula module's report.
struct CFatalFailures {
  const char* formula;
  [[noreturn]] void undefined(const formula_text::CTermCursor& c) const {
    formula_error::report_undefined_element(c.symbol(), c.length(), formula);
  }
  [[noreturn]] void count_out_of_range(const formula_text::CTermCursor& c) const {
    formula_error::report_count_out_of_range(c.symbol(), c.length(), formula);
  }
  [[noreturn]] void sum_out_of_range(const formula_text::CTermCursor& c) const {
    formula_error::report_count_sum_out_of_range(c.symbol(), c.length(), formula);
  }
};

// Walks formula term by term; returns where reading stopped. For every table position j whose
// symbol equals the term's symbol, in table order, the count is read anew at the current text
// position (so the first match consumes it and a later one reads the text after it) and
// add(j, count) is called, which adds it to what position j holds and returns false when the
// sum leaves the 32-bit range. A term without letters matches nothing and consumes nothing.
// failures hears of a symbol the table does not define (its count is then read once, as a
// defined symbol's), a count outside the 32-bit range (given as 0) and a sum that leaves it;
// CFatalFailures ends the process for each.
template <typename Add, typename Failures>
inline const char* walk_multipliers(const SymbolIndex& index, const char* formula, Add&& add,
                                    Failures&& failures) {
  // What the lookups read, in locals that add's stores cannot reach: they stay in registers.
  const int* const short_first = index.short_first;
  const int* const next = index.next;
  formula_text::CTermCursor cursor(formula);
  for (; cursor.at_term(); cursor.advance()) {
    if (cursor.length() == 0) continue;
    int j = cursor.length() <= 2
                ? short_first[SymbolIndex::short_slot(cursor.key())] - 1
                : index.find_long(cursor.symbol(), cursor.length(), cursor.key());
    if (j < 0) {
      failures.undefined(cursor);
      cursor.count();
      continue;
    }
    do {
      const int count = cursor.count();
      if (cursor.count_out_of_range()) failures.count_out_of_range(cursor);
      if (!add(j, count)) failures.sum_out_of_range(cursor);
      j = next[j];
    } while (j >= 0);
  }
  return cursor.stop();
}

}  // namespace formula_index
