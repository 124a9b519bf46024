// Internal to the library: what a ptx::Configuration holds, the parsed document and the
// handles and indexes every build over it shares. Immutable once read.
#pragma once

#include <string>

#include "chemistry/chemistry.h"
#include "platform/xml_document.h"

namespace ptx {

struct ConfigurationData {
  std::string name;       // what messages name as the directory ("<name>/pxconfig.xml")
  CXmlDocument document;  // the parsed pxconfig.xml
  CXmlElement elements;   // the first <elements>, <aminoAcids> and <modifications>, or empty
  CXmlElement amino_acids;
  CXmlElement modifications;
  CXmlChildIndex modification_index;  // the <mod> children of modifications by id
};

}  // namespace ptx
