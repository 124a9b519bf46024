// The formula module's fatal messages.
#include "formula/formula_error.h"

#include <cstdio>
#include <string>

#include "chemistry/state.h"
#include "common/fatal_error.h"
#include "common/output_stream.h"
#include "formula/formula.h"

namespace formula_error {

namespace {

// The symbol ends where its letters end, not at the NUL.
std::string escaped_symbol(const char* symbol, size_t n) {
  return escape_for_message(std::string(symbol, n).c_str());
}

}  // namespace

void report_undefined_element(const char* symbol, size_t n, const char* formula) {
  if (chemistry_state::on_process()) {
    // The C library may set errno while it sets up the stream's buffer.
    CErrnoGuard keep_errno;
    std::fprintf(get_output_stream(), "\n<BR>temp_element: %.*s", static_cast<int>(n), symbol);
  } else if (chemistry_state::Build* build = chemistry_state::st().build) {
    // A value build keeps what the process would write, for its finding.
    build->output += "\n<BR>temp_element: " + std::string(symbol, n);
  }
  fatal_error(format_error_message(
      "\nThe element: %s is not defined in the file %s. The element was present in the formula: "
      "%s." FORMULA_PLEASE_NOTIFY,
      escaped_symbol(symbol, n).c_str(), escape_for_message(element_file_name).c_str(),
      escape_for_message(formula).c_str()));
}

void report_count_out_of_range(const char* symbol, size_t n, const char* formula) {
  fatal_error(format_error_message(
      "\nThe count of the element %s is outside the range of a 32-bit count. The element was "
      "present in the formula: %s." FORMULA_PLEASE_NOTIFY,
      escaped_symbol(symbol, n).c_str(), escape_for_message(formula).c_str()));
}

void report_count_sum_out_of_range(const char* symbol, size_t n, const char* formula) {
  fatal_error(format_error_message(
      "\nThe sum of the counts of the element %s is outside the range of a 32-bit count. The "
      "element was present in the formula: %s." FORMULA_PLEASE_NOTIFY,
      escaped_symbol(symbol, n).c_str(), escape_for_message(formula).c_str()));
}

}  // namespace formula_error
