// The configuration file pxchem reads, as its messages name it, and a reading of it of the
// tool's own: what the selection is checked against before the library applies it.
#pragma once

#include <string>

#include "platform/xml_document.h"

namespace pxchem {

// The path the library loads, "<params_dir>/pxconfig.xml", as a message names it: '\' written
// as '/', and no doubled separator ("msparams_ptx/pxconfig.xml" for the default
// "msparams_ptx\").
std::string configuration_file_text();

// Makes the library's undefined-element message name that file (element_file_name).
void name_configuration_file();

// The configuration document as the library will read it, parsed by the tool itself (the
// library's own document is read once, by the load that applies the selection). Empty when
// the file cannot be read or parsed: the library's load then reports why.
CXmlDocument read_configuration_document();

}  // namespace pxchem
