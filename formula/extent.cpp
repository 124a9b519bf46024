// formula_read_length: how far the library's weighing reads a formula text.
#include "common/fatal_error.h"
#include "formula/formula.h"
#include "formula/term_reader.h"

using formula_text::is_letter;
using formula_text::read_count_or_one;

size_t formula_read_length(const char* text) {
  const CErrnoGuard keep_errno;  // a saturated count must leave no trace
  const char* p = text;
  if (*p != '\0') {
    for (;;) {
      const char* symbol = p;
      while (is_letter(*p)) ++p;
      // As the multiplier walk: a term without letters has no count of its own.
      if (p != symbol) {
        // A sign without digits reads as the count 0; the walk stays on it and ends there.
        if (*p == '-' && !formula_text::is_digit(p[1])) {
          ++p;
          break;
        }
        read_count_or_one(p);
      }
      if (*p != ' ') break;
      ++p;
      if (*p == '\0') break;  // a space that ends the text is read with it
    }
  }
  return static_cast<size_t>(p - text);
}
