// Placing a parse error in a document's file for the XML document layer (internal to
// platform/).
#pragma once

#include <pugixml.hpp>
#include <string>

#include "platform/xml_document.h"

// The record of a failed load. For a failure in the text, the line and the position within
// the line of pugixml's offset, both from 1 and counted in characters of the file as written
// (text), whatever its encoding: pugixml reports the offset in its UTF-8 copy of the text, so
// the text is walked in its own encoding until that offset. A byte-order mark is not a
// character of the first line. For a file that could not be opened or read, 0 and 0.
CXmlParseError parse_error_at(const std::string& text, const pugi::xml_parse_result& result);
