// formula_read_length: how far the library's weighing reads a formula text; the same reading
// with each symbol looked up as the weighing resolves it, or with each term given to a caller.
#include "formula/formula.h"
#include "formula/symbol_index.h"
#include "formula/term_cursor.h"

namespace {

// The reading of the multiplier walk, each symbol taken as defined once. With an index, the
// first symbol it lacks is reported through undefined and undefined_length.
size_t read_extent(const char* text, const formula_index::SymbolIndex* index, size_t* undefined,
                   size_t* undefined_length) {
  formula_text::CTermCursor cursor(text);
  for (; cursor.at_term(); cursor.advance()) {
    if (cursor.length() == 0) continue;  // as the walk: no count of its own
    if (index != nullptr && *undefined_length == 0 &&
        index->find(cursor.symbol(), cursor.length(), cursor.key()) < 0) {
      *undefined = static_cast<size_t>(cursor.symbol() - text);
      *undefined_length = cursor.length();
    }
    cursor.count();  // read whole when out of range; the weighing refuses it
  }
  return static_cast<size_t>(cursor.stop() - text);
}

}  // namespace

size_t formula_read_length(const char* text) {
  return read_extent(text, nullptr, nullptr, nullptr);
}

size_t formula_read_extent(const char* text, size_t* undefined, size_t* undefined_length) {
  *undefined = 0;
  *undefined_length = 0;
  return read_extent(text, &formula_index::current_symbol_index(), undefined, undefined_length);
}

size_t formula_read_terms(const char* text, FormulaTermVisitor visit, void* context) {
  formula_text::CTermCursor cursor(text);
  for (; cursor.at_term(); cursor.advance()) {
    if (cursor.length() == 0) continue;  // as the walk: no count of its own
    const int count = cursor.count();
    visit(FormulaTerm{cursor.symbol(), cursor.length(), count, cursor.count_out_of_range()},
          context);
    cursor.clear_count_out_of_range();
  }
  return static_cast<size_t>(cursor.stop() - text);
}
