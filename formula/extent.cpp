// formula_read_length: how far the library's weighing reads a formula text; and the same
// reading with each symbol looked up as the weighing resolves it.
#include "formula/formula.h"
#include "formula/symbol_index.h"
#include "formula/term_reader.h"

using formula_text::read_count_or_one;

namespace {

// The reading of the multiplier walk. With look_up, the first symbol the index lacks is
// reported through undefined and undefined_length.
template <bool look_up>
size_t read_extent(const char* text, size_t* undefined, size_t* undefined_length) {
  const formula_index::SymbolIndex* index =
      look_up ? &formula_index::current_symbol_index() : nullptr;
  const char* p = text;
  if (*p != '\0') {
    for (;;) {
      const char* symbol = p;
      uint64_t key = 0;
      const size_t n = formula_index::scan_symbol(p, key);
      // As the multiplier walk: a term without letters has no count of its own.
      if (n != 0) {
        if (look_up && *undefined_length == 0 && index->find(symbol, n, key) < 0) {
          *undefined = static_cast<size_t>(symbol - text);
          *undefined_length = n;
        }
        // A sign without digits reads as the count 0; the walk stays on it and ends there.
        if (*p == '-' && !formula_text::is_digit(p[1])) {
          ++p;
          break;
        }
        bool out_of_range = false;  // read whole; the weighing refuses it
        read_count_or_one(p, out_of_range);
      }
      if (*p != ' ') break;
      ++p;
      if (*p == '\0') break;  // a space that ends the text is read with it
    }
  }
  return static_cast<size_t>(p - text);
}

}  // namespace

size_t formula_read_length(const char* text) {
  return read_extent<false>(text, nullptr, nullptr);
}

size_t formula_read_extent(const char* text, size_t* undefined, size_t* undefined_length) {
  *undefined = 0;
  *undefined_length = 0;
  return read_extent<true>(text, undefined, undefined_length);
}
