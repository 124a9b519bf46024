// The formula module's fatal messages. Internal to the formula module.
#pragma once

#include <cstddef>

#define FORMULA_PLEASE_NOTIFY \
  " \n<P>Please notify the server administrator about this error message. "

namespace formula_error {

// Each names the symbol (the run of n letters at symbol) and the whole formula text, and ends
// the process through fatal_error.

// A symbol the element table does not define: first the diagnostic line
// "\n<BR>temp_element: SYMBOL" on the library's output stream.
[[noreturn]] void report_undefined_element(const char* symbol, size_t n, const char* formula);
// A count outside the 32-bit range, as written in one term.
[[noreturn]] void report_count_out_of_range(const char* symbol, size_t n, const char* formula);
// The counts of the terms of one symbol, added up, outside the 32-bit range.
[[noreturn]] void report_count_sum_out_of_range(const char* symbol, size_t n, const char* formula);

}  // namespace formula_error
