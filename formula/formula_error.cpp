#include "formula/formula_error.h"

#include <cstdarg>
#include <cstdio>

#include "common/fatal_error.h"

void formula_fatal(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(g_errorMessage, kErrorMessageSize, format, args);
  va_end(args);
  fatal_error(g_errorMessage);
}
