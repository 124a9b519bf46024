// The parts of the loaded configuration document that the tool lists: the aa elements the
// residue table is built from and the mod elements with their sites.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/xml_document.h"

namespace pxchem {

// The elements of a node list, in its order (other nodes left out).
std::vector<CXmlElement> elements_of(const CXmlNodeList& list);

// Loads the configuration (no modifications) unless it is loaded already.
void load_plain();

// An attribute as narrow text (as the library converts it), or nothing when absent.
std::optional<std::string> attribute_text(const CXmlElement& element, const wchar_t* name);

// Every aa element below the <aminoAcids> element the table was built from, in document order.
std::vector<CXmlElement> residue_elements();
// Every <mod> child of the <modifications> element, in document order (none without one).
std::vector<CXmlElement> modification_elements();
// The <site> children of a mod element, in document order.
std::vector<CXmlElement> site_elements(const CXmlElement& mod);

}  // namespace pxchem
