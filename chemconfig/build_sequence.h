// Internal to the loader: what a load builds from the document, the amino-acid table, the
// modifications element and the caller's modification selection. The last step of
// load_configuration.
#pragma once

// Runs the build sequence on the loaded configDocument with the loader's list arguments.
void run_build_sequence(const char* const* fixed_names, int fixed_count,
                        const char* const* variable_names, int variable_count);
