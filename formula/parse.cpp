// parse_formula and measure_formula: formula text into a term list, and the room it needs.
#include <cstring>

#include "formula/formula.h"
#include "formula/formula_error.h"
#include "formula/term_cursor.h"

void parse_formula(const char* text, char* name_buffer, char** symbols, int* counts,
                   int* term_count) {
  *term_count = 0;
  formula_text::CTermCursor cursor(text);
  char* name = name_buffer;
  int n = 0;
  for (; cursor.at_term(); cursor.advance()) {
    symbols[n] = name;
    std::memcpy(name, cursor.symbol(), cursor.length());
    name += cursor.length();
    *name++ = '\0';
    counts[n] = cursor.count();  // a term without letters has its count too
    if (cursor.count_out_of_range()) {
      formula_error::report_count_out_of_range(cursor.symbol(), cursor.length(), text);
    }
    *term_count = ++n;
  }
}

void measure_formula(const char* text, int* term_count, int* name_chars) {
  formula_text::CTermCursor cursor(text);
  int terms = 0;
  int chars = 0;
  for (; cursor.at_term(); cursor.advance()) {
    chars += static_cast<int>(cursor.length()) + 1;
    cursor.count();  // one out of range is parse_formula's to refuse
    ++terms;
  }
  *term_count = terms;
  *name_chars = chars;
}
