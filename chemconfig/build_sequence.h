// Internal to the loader: what a load builds from the document, the amino-acid table, the
// modifications element and the caller's modification selection. The last step of
// load_configuration.
#pragma once

#include <string>

// Runs the build sequence on the loaded configDocument with the loader's list arguments.
void run_build_sequence(const char* const* fixed_names, int fixed_count,
                        const char* const* variable_names, int variable_count);

class CXmlDocument;
// Creates *document and loads "<configuration_directory()>/pxconfig.xml" into it, or, with
// text, parses that; a document that cannot be created or loaded is a fatal error naming the
// path and the parser's report.
void load_configuration_document(CXmlDocument* document, const std::string* text);
