// What a load builds from the document: the amino-acid table, the modifications element and
// the caller's modification selection. The last step of load_configuration.
#pragma once

// Runs the build sequence on the loaded configDocument with the loader's list arguments and
// returns the status that load_configuration returns; a negative status clears config_loaded.
int run_build_sequence(const char* const* fixed_names, int fixed_count,
                       const char* const* variable_names, int variable_count);
