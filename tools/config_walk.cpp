// Walking the loaded configuration document.
#include "tools/config_walk.h"

#include <cerrno>

#include "chemconfig/config_document.h"
#include "common/text_conversion.h"
#include "chemconfig/config_loader.h"
#include "residues/amino_acids.h"

namespace pxchem {

std::vector<CXmlElement> elements_of(const CXmlNodeList& list) {
  std::vector<CXmlElement> elements;
  const int n = list.length();
  for (int i = 0; i < n; ++i) {
    CXmlElement element = list.item(i).asElement();
    // A node that is no element converts to an empty one and is dropped, so the result can be
    // shorter than the list.
    if (!element.empty()) elements.push_back(element);
  }
  return elements;
}

void load_plain() {
  // With errno cleared first, a value found there after the load was set during it, not left by an
  // earlier call.
  errno = 0;
  load_configuration(nullptr, 0, nullptr, 0, nullptr, 0);
}

std::optional<std::string> attribute_text(const CXmlElement& element, const wchar_t* name) {
  std::wstring value;
  if (!getStringAttribute(element.attributes(), name, &value)) return std::nullopt;
  return narrow_text(value);
}

std::vector<CXmlElement> residue_elements() {
  if (aminoAcidsElement.empty()) return {};
  // getElementsByTagName finds aa elements at any depth, while the selectNodes paths for mod and
  // site match direct children only.
  return elements_of(aminoAcidsElement.getElementsByTagName(L"aa"));
}

std::vector<CXmlElement> modification_elements() {
  if (modificationsElement.empty()) return {};
  return elements_of(modificationsElement.selectNodes(L"mod"));
}

std::vector<CXmlElement> site_elements(const CXmlElement& mod) {
  return elements_of(mod.selectNodes(L"./site"));
}

}  // namespace pxchem
