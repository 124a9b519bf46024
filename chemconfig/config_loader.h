// Loading pxconfig.xml from the parameters directory, once per process.
#pragma once

#include <cstddef>
#include <string>

// Set when a load starts; cleared only when the build sequence reports a negative status.
extern char config_loaded;

// Loads "<params_dir>/pxconfig.xml" into configDocument and runs the build sequence with the
// four list arguments, returning its status; returns 0 at once when a load has already
// started, whatever the arguments. When text is null or empty, flag becomes
// lowercase_hydrogen. A document that cannot be created or a file that cannot be loaded ends
// the process with a fatal error naming the path (and the parser's report when it has one).
int load_configuration(const char* const* fixed_names, int fixed_count,
                       const char* const* variable_names, int variable_count, const char* text,
                       char flag);

// The directory the configuration path is formed with: params_dir, or "." (the working
// directory) when params_dir is empty.
const char* configuration_directory();

// configuration_directory() escaped for a fatal message holding others characters besides it
// (and the system line fatal_error may add): a long directory is cut at a whole character
// reference, so that the rest of the message still fits.
std::string configuration_directory_in_message(size_t others);

// The fatal message of a document object that could not be created, for the status given.
void format_document_creation_failure(int status);
