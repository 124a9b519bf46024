// formula_to_multiplier_list and the undefined-element failure.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "chemconfig/element_table.h"
#include "common/fatal_error.h"
#include "common/html_escape.h"
#include "formula/formula.h"
#include "formula/formula_error.h"
#include "formula/multiplier_walk.h"

const char* element_file_name = "";

// The formula module's reference to the output stream: standard output, never changed.
static FILE* const formula_output_stream = stdout;

namespace formula_index {

void report_undefined_element(const char* symbol, size_t n, const char* formula) {
  // The diagnostic write must not change the error number the report shows (the C library may
  // set one while it sets up the stream's buffer).
  const int saved_errno = errno;
  std::fprintf(formula_output_stream, "\n<BR>temp_element: %.*s", static_cast<int>(n), symbol);
  errno = saved_errno;

  // The symbol in a buffer of its own (it ends where the letters end, not at the NUL).
  static char symbol_text[kErrorMessageSize];
  const size_t kept = n < sizeof symbol_text - 1 ? n : sizeof symbol_text - 1;
  std::memcpy(symbol_text, symbol, kept);
  symbol_text[kept] = '\0';

  static char symbol_html[kErrorMessageSize];
  static char file_html[kErrorMessageSize];
  static char formula_html[kErrorMessageSize];
  html_escape(symbol_text, symbol_html, sizeof symbol_html);
  html_escape(element_file_name, file_html, sizeof file_html);
  html_escape(formula, formula_html, sizeof formula_html);
  fatal_error(format_error_message(
      "\nThe element: %s is not defined in the file %s. The element was present in the formula: "
      "%s." FORMULA_PLEASE_NOTIFY,
      symbol_html, file_html, formula_html));
}

}  // namespace formula_index

int* formula_to_multiplier_list(const char* formula) {
  formula_index::SymbolIndex& index = formula_index::current_symbol_index();
  const int count = formula_elements.count > 0 ? formula_elements.count : 0;
  int* list = static_cast<int*>(checked_calloc(
      static_cast<int>(static_cast<size_t>(count) * sizeof(int)), "formula_to_multiplier_list"));
  formula_index::walk_multipliers(index, formula, [list](int j, int value) { list[j] = value; });
  return list;
}
