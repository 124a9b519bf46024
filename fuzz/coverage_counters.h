// The program's inline 8-bit coverage counters, for a target that runs inputs in child
// processes and hands their coverage back to libFuzzer. Both are null without instrumentation.
#pragma once

#include <cstdint>

uint8_t* coverage_counters_begin();
uint8_t* coverage_counters_end();
