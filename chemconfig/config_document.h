// The configuration document and the typed attribute readers over it. Document failures and
// uses of empty handles leave the library as ConfigDocumentError (nothing in it catches them).
#pragma once

#include <string>

#include "common/text_conversion.h"  // narrow_text, narrow_name, widen_name, for its callers
#include "platform/xml_document.h"

// The loaded pxconfig.xml; empty until load_configuration creates the document.
extern CXmlDocument configDocument;
// The document's first <modifications> element, or empty; set by the loader's build sequence.
extern CXmlElement modificationsElement;

// Each reader looks the attribute name up in an element's attribute collection. It returns
// true when the attribute is present (its value stored as the row says) and false when it is
// absent (destination untouched, except getAllocatedStringAttribute, which stores null).
// An empty collection raises ConfigDocumentError with E_POINTER. No reader changes errno.

// The leading decimal integer, as wcstol with base 10 reads it (0 without digits); values
// beyond the 32-bit range are held at its limits.
bool getIntAttribute(const CXmlAttributeMap& attributes, const wchar_t* name, int* value);
// The leading floating-point number, as wcstod reads it (0.0 without a number; an
// out-of-range value is HUGE_VAL or 0 as wcstod gives it).
bool getDoubleAttribute(const CXmlAttributeMap& attributes, const wchar_t* name, double* value);
// The low 8 bits of the first character ('\0' for an empty value).
bool getCharAttribute(const CXmlAttributeMap& attributes, const wchar_t* name, char* value);
// A new narrow copy of the value from checked_malloc (tag "getAllocatedStringAttribute"),
// owned by the caller (release with checked_free). Converted as narrow_text converts
// (common/text_conversion.h): a character that the locale cannot represent becomes '?'.
bool getAllocatedStringAttribute(const CXmlAttributeMap& attributes, const wchar_t* name,
                                 char** value);
// A copy of the value as wide text.
bool getStringAttribute(const CXmlAttributeMap& attributes, const wchar_t* name,
                        std::wstring* value);
