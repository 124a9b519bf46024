// The one reading of a modification's sites: residue letter, terminus, reference, formula and
// pK attributes.
#include "modifications/site_reader.h"

#include <string>

#include "chemconfig/config_document.h"
#include "common/fatal_error.h"
#include "modifications/labelling.h"
#include "modifications/modification_messages.h"
#include "modifications/modification_setup.h"
#include "modifications/modifications.h"
#include "residues/residue_letters.h"

namespace {

// A site whose ref cannot be followed: the message names both definitions.
[[noreturn]] void reject_reference(const wchar_t* name, int index, const std::wstring& ref,
                                   const char* problem) {
  reject_modification(name, "site " + std::to_string(index + 1) +
                                " refers to the modification '" +
                                escape_for_message(narrow_name(ref.c_str()).c_str()) + "', " +
                                problem);
}

std::optional<std::string> formula_attribute(const CXmlAttributeMap& attributes) {
  std::wstring text;
  if (!getStringAttribute(attributes, L"formula", &text)) return std::nullopt;
  return narrow_text(text);
}

}  // namespace

CSiteReader::CSiteReader(const wchar_t* name, const CXmlElement& definition, bool variable)
    : name_(name), variable_(variable) {
  CXmlAttributeMap attributes = definition.attributes();
  carried_ = formula_attribute(attributes);
  has_own_formula_ = carried_.has_value();
  int ignored = 0;
  use_as_written_ = getIntAttribute(attributes, L"useMetabolicIsotope", &ignored);
  sites_ = definition.selectNodes(L"./site");
}

int CSiteReader::count() const { return sites_.length(); }

ModificationSite CSiteReader::read(int index) {
  ModificationSite site;
  site.index = index;
  site.element = sites_.item(index).asElement();
  if (site.element.empty()) throw ConfigDocumentError(E_POINTER, "a site item is not an element");
  const CXmlAttributeMap own = site.element.attributes();
  site.source = own;
  getCharAttribute(own, L"term", &site.term);
  // A fixed terminal site's aa is not used, whatever it holds.
  if (variable_ || site.term == '\0') read_letter(own, &site);
  std::wstring ref;
  if (variable_ && getStringAttribute(own, L"ref", &ref)) follow_reference(ref, &site);
  if (variable_) {
    site.term = '\0';
    getCharAttribute(site.source, L"term", &site.term);
  }
  read_formula(&site);
  const wchar_t* const pk_names[4] = {L"pkCterm", L"pkNterm", L"pkAside", L"pkBside"};
  for (int k = 0; k < 4; ++k) {
    double value = 0.0;
    if (getDoubleAttribute(site.source, pk_names[k], &value)) site.pk[k] = value;
  }
  return site;
}

// The residue letter must be 7-bit: its low 8 bits alone would alias another letter.
void CSiteReader::read_letter(const CXmlAttributeMap& attributes, ModificationSite* site) const {
  read_residue_letter(attributes, L"aa", &site->aa, [&](const std::wstring& value) {
    reject_modification(name_, "site " + std::to_string(site->index + 1) +
                                   " names the residue '" +
                                   escape_for_message(narrow_text(value).c_str()) +
                                   "', which is not a 7-bit character");
  });
}

// The referenced definition stands for the site: its first site is the source of the site's
// attributes (aa excepted).
void CSiteReader::follow_reference(const std::wstring& ref, ModificationSite* site) const {
  site->reference = SelectModification(ref.c_str());
  if (site->reference.empty()) {
    reject_reference(name_, site->index, ref, "which is not defined in pxconfig");
  }
  const CXmlNodeList referenced = site->reference.selectNodes(L"./site");
  if (referenced.empty() || referenced.length() == 0) {
    reject_reference(name_, site->index, ref, "which has no site");
  }
  const CXmlElement first = referenced.item(0).asElement();
  if (first.empty()) throw ConfigDocumentError(E_POINTER, "a site item is not an element");
  site->source = first.attributes();
}

void CSiteReader::read_formula(ModificationSite* site) {
  site->formula = carried_;
  bool given = has_own_formula_;
  if (!site->reference.empty()) {
    const std::optional<std::string> referenced = formula_attribute(site->reference.attributes());
    given = referenced.has_value();
    if (given) site->formula = referenced;
  }
  if (given) return;
  const std::optional<std::string> own = formula_attribute(site->source);
  if (!own) return;
  site->formula = own;
  // Later sites without a formula take this one; a referenced definition's stays its own.
  if (site->reference.empty()) carried_ = own;
}

const char* CSiteReader::labelled(const ModificationSite& site) const {
  const char* labelled = labelled_site_formula(
      name_, site.formula ? site.formula->c_str() : nullptr, use_as_written_);
  if (labelled == nullptr) reject_site_without_formula(name_, site.index);
  return labelled;
}
