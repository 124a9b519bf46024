// The bounds of the program's inline 8-bit coverage counters, as the linker gives them. Kept
// in a file of its own, built without coverage instrumentation: a translation unit that the
// instrumentation also touches must not declare these symbols itself.
#include "coverage_counters.h"

extern "C" {
__attribute__((weak)) extern uint8_t __start___sancov_cntrs[];
__attribute__((weak)) extern uint8_t __stop___sancov_cntrs[];
}

uint8_t* coverage_counters_begin() { return __start___sancov_cntrs; }
uint8_t* coverage_counters_end() { return __stop___sancov_cntrs; }
