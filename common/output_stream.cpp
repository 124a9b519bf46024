#include "common/output_stream.h"

// The settings module's stream reference; standard output for the life of the process.
static FILE* const settings_output_stream = stdout;

FILE* get_output_stream() { return settings_output_stream; }
