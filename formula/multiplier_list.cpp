// formula_to_multiplier_list and the undefined-element failure.
#include <cstdio>
#include <string>

#include "chemconfig/element_table.h"
#include "common/fatal_error.h"
#include "formula/formula.h"
#include "formula/formula_error.h"
#include "formula/multiplier_walk.h"

const char* element_file_name = "";

// The formula module's reference to the output stream: standard output, never changed.
static FILE* const formula_output_stream = stdout;

namespace formula_index {

void report_undefined_element(const char* symbol, size_t n, const char* formula) {
  {
    // The C library may set errno while it sets up the stream's buffer.
    CErrnoGuard keep_errno;
    std::fprintf(formula_output_stream, "\n<BR>temp_element: %.*s", static_cast<int>(n), symbol);
  }
  // The symbol ends where its letters end, not at the NUL.
  const std::string symbol_text(symbol, n);
  fatal_error(format_error_message(
      "\nThe element: %s is not defined in the file %s. The element was present in the formula: "
      "%s." FORMULA_PLEASE_NOTIFY,
      escape_for_message(symbol_text.c_str()).c_str(),
      escape_for_message(element_file_name).c_str(), escape_for_message(formula).c_str()));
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
