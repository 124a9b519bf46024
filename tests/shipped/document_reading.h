// Reading the loaded shipped configuration's definitions in the tests, through the library's
// own document and readers.
#pragma once

#include <cctype>
#include <cstring>
#include <string>

#include "chemconfig/config_document.h"
#include "common/text_conversion.h"
#include "chemconfig/element_table.h"

namespace shipped {

inline bool has_attribute(const CXmlElement& element, const wchar_t* name) {
  std::wstring value;
  return getStringAttribute(element.attributes(), name, &value);
}

// The attribute's value as narrow text, empty when absent.
inline std::string attribute(const CXmlElement& element, const wchar_t* name) {
  std::wstring value;
  getStringAttribute(element.attributes(), name, &value);
  return narrow_text(value);
}

inline char char_attribute(const CXmlElement& element, const wchar_t* name) {
  char c = '\0';
  getCharAttribute(element.attributes(), name, &c);
  return c;
}

// The <mod> element whose id is id, compared as text; empty when there is none.
inline CXmlElement find_definition(const std::string& id) {
  const CXmlNodeList mods = modificationsElement.selectNodes(L"mod");
  for (int i = 0; i < mods.length(); ++i) {
    const CXmlElement mod = mods.item(i).asElement();
    if (attribute(mod, L"id") == id) return mod;
  }
  return CXmlElement();
}

// The sites of a definition as words: the aa letter followed by the term letter, if any.
inline std::string sites_text(const CXmlElement& mod) {
  std::string text;
  const CXmlNodeList sites = mod.selectNodes(L"./site");
  for (int i = 0; i < sites.length(); ++i) {
    const CXmlElement site = sites.item(i).asElement();
    if (!text.empty()) text += ' ';
    text += char_attribute(site, L"aa");
    if (const char term = char_attribute(site, L"term")) text += term;
  }
  return text;
}

// True when the formula arithmetic reads every term of text: single spaces between terms,
// each a symbol of the element table with an optional signed count, nothing else.
inline bool weighs_in_full(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    size_t start = i;
    while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
    const std::string symbol = text.substr(start, i - start);
    bool known = false;
    for (int e = 0; e < element_count; ++e) known = known || symbol == element_symbols[e];
    if (!known) return false;
    if (i < text.size() && text[i] == '-') ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    if (i == text.size()) return true;
    if (text[i] != ' ' || i + 1 == text.size()) return false;
    ++i;
  }
  return !text.empty();
}

}  // namespace shipped
