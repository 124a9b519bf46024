// Loading pxconfig.xml from the parameters directory, once per process.
#pragma once

// Set when a load starts; never cleared.
extern char config_loaded;

// Loads "<params_dir>/pxconfig.xml" into configDocument and runs the build sequence with the
// four list arguments; returns 0 at once when a load has already started, whatever the
// arguments. When text is null or empty, flag becomes lowercase_hydrogen. Returns 0. A document
// that cannot be created or a file that cannot be loaded ends the process with a fatal error
// naming the path (and the parser's report when it has one).
int load_configuration(const char* const* fixed_names, int fixed_count,
                       const char* const* variable_names, int variable_count, const char* text,
                       char flag);

// The directory the configuration path is formed with: params_dir, or "." (the working
// directory) when params_dir is empty.
const char* configuration_directory();
