/*
 * Typed readers that turn an attribute's text into an int, double, char or string. Each one goes
 * through attribute_value first, which separates three outcomes: an empty collection throws, a
 * missing attribute makes the reader return false, and a present one goes on to conversion. A true
 * result therefore says only that the attribute was there, not that its text was well formed:
 * "abc" read as an int gives true and 0.
 */
#include "chemconfig/config_document.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <optional>

#include "common/fatal_error.h"
#include "common/text_conversion.h"

CXmlDocument configDocument;
CXmlElement modificationsElement;

namespace {

// The lookup every reader starts with: the value of the attribute, or no value when absent.
std::optional<std::wstring> attribute_value(const CXmlAttributeMap& attributes,
                                            const wchar_t* name) {
  if (attributes.empty()) {
    throw ConfigDocumentError(E_POINTER, "attribute reader on an empty attribute collection");
  }
  CXmlAttribute attribute = attributes.getNamedItem(name).asAttribute();
  // Absence shows as an empty handle, tested before value() is asked for. An attribute written as
  // "" is present and yields an empty string, not nullopt.
  if (attribute.empty()) return std::nullopt;
  return attribute.value();
}

}  // namespace

bool getIntAttribute(const CXmlAttributeMap& attributes, const wchar_t* name, int* value) {
  std::optional<std::wstring> text = attribute_value(attributes, name);
  if (!text) return false;
  long number;
  {
    CErrnoGuard keep_errno;  // an out-of-range value is held at the limit, not reported
    number = std::wcstol(text->c_str(), nullptr, 10);
  }
  // Needed where long has 64 bits: "3000000000" then arrives whole and becomes 2147483647 here.
  // With a 32-bit long, wcstol has already stopped at the limit.
  if (number > INT32_MAX) {
    number = INT32_MAX;
  } else if (number < INT32_MIN) {
    number = INT32_MIN;
  }
  *value = static_cast<int>(number);
  return true;
}

// Text after the number is ignored, so "12.5x" stores 12.5. read_isotope_number, which must reject
// such text, uses getStringAttribute and checks the end pointer itself.
bool getDoubleAttribute(const CXmlAttributeMap& attributes, const wchar_t* name, double* value) {
  std::optional<std::wstring> text = attribute_value(attributes, name);
  if (!text) return false;
  CErrnoGuard keep_errno;
  *value = std::wcstod(text->c_str(), nullptr);
  return true;
}

bool getCharAttribute(const CXmlAttributeMap& attributes, const wchar_t* name, char* value) {
  std::optional<std::wstring> text = attribute_value(attributes, name);
  if (!text) return false;
  // An empty value must not be indexed for a character, so it supplies the terminator. The mask
  // below keeps one byte: 0x0141 becomes 0x41, 'A'.
  const wchar_t first = text->empty() ? L'\0' : (*text)[0];
  *value = static_cast<char>(static_cast<unsigned char>(static_cast<uint32_t>(first) & 0xFFu));
  return true;
}

bool getAllocatedStringAttribute(const CXmlAttributeMap& attributes, const wchar_t* name,
                                 char** value) {
  std::optional<std::wstring> text = attribute_value(attributes, name);
  if (!text) {
    *value = nullptr;
    // read_element ignores this result and tests the pointer instead, so the null stored above is
    // what marks a missing symbol.
    return false;
  }
  *value = checked_strdup(narrow_text(*text).c_str(), "getAllocatedStringAttribute");
  return true;
}

bool getStringAttribute(const CXmlAttributeMap& attributes, const wchar_t* name,
                        std::wstring* value) {
  std::optional<std::wstring> text = attribute_value(attributes, name);
  if (!text) return false;
  *value = *text;
  return true;
}
