#include "common/output_stream.h"

// The library's output stream: standard output, for the life of the process.
static FILE* const library_output_stream = stdout;

FILE* get_output_stream() { return library_output_stream; }
