// parse_formula: formula text into a term list.
#include "formula/formula.h"
#include "formula/formula_error.h"
#include "formula/term_reader.h"

using formula_text::is_letter;
using formula_text::read_count_or_one;

void parse_formula(const char* text, char* name_buffer, char** symbols, int* counts,
                   int* term_count) {
  *term_count = 0;
  if (*text == '\0') return;
  const char* p = text;
  char* name = name_buffer;
  int n = 0;
  for (;;) {
    symbols[n] = name;
    while (is_letter(*p)) *name++ = *p++;
    const size_t letters = static_cast<size_t>(name - symbols[n]);
    *name++ = '\0';
    bool out_of_range = false;
    counts[n] = read_count_or_one(p, out_of_range);
    if (out_of_range) {
      formula_error::report_count_out_of_range(symbols[n], letters, text);
    }
    *term_count = ++n;
    const char c = *p++;
    if (c != ' ' || *p == '\0') return;
  }
}

void measure_formula(const char* text, int* term_count, int* name_chars) {
  int terms = 0;
  int chars = 0;
  if (*text != '\0') {
    const char* p = text;
    for (;;) {
      while (is_letter(*p)) {
        ++p;
        ++chars;
      }
      ++chars;
      bool out_of_range = false;  // parse_formula refuses it
      read_count_or_one(p, out_of_range);
      ++terms;
      const char c = *p++;
      if (c != ' ' || *p == '\0') break;
    }
  }
  *term_count = terms;
  *name_chars = chars;
}
