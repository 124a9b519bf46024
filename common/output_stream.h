// The library's output stream: where the suite's programs and the library write their text.
#pragma once

#include <cstdio>

// Returns the library's output stream, the process's standard output. The same stream on
// every call, valid before any other library operation; the caller must not close it.
FILE* get_output_stream();
