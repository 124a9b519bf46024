// Fixed modifications: residues, terminal groups and the cysteine name take on a modification;
// metabolic labelling exchanges an element with its isotope, SILAC labelling marks residues.
#include <cstring>
#include <optional>
#include <string>

#include "chemconfig/config_document.h"
#include "common/fatal_error.h"
#include "common/settings.h"
#include "common/text_conversion.h"
#include "formula/formula.h"
#include "modifications/labelling.h"
#include "modifications/modification_messages.h"
#include "modifications/modification_setup.h"
#include "modifications/modifications.h"
#include "residues/amino_acids.h"
#include "residues/definitions.h"
#include "residues/residue_letters.h"

int ApplyFixedModification(const wchar_t* name, const CXmlElement& given) {
  CXmlElement definition = given;
  if (definition.empty()) {
    definition = SelectModification(name);
    if (definition.empty()) ReportUndefinedModification(name);
  }
  CXmlAttributeMap attributes = definition.attributes();

  std::wstring deq_type;
  if (getStringAttribute(attributes, L"DEQType", &deq_type) && deq_type == L"SILAC") {
    silacLabelling = true;
    ReadSiteResidues(definition);
  }

  std::optional<std::wstring> type = definition.getAttribute(L"type");
  if (!type) {
    throw ConfigDocumentError(
        E_FAIL, "the modification '" + narrow_name(name) + "' has no type attribute");
  }
  const bool cyclic = *type == L"cyclic";

  if (!cyclic && HasIsotopeAttribute(definition)) {
    ApplyLabelling(name, attributes);
    return 0;
  }

  CXmlNodeList sites = definition.selectNodes(L"./site");
  std::wstring own_formula;
  const bool has_own_formula = getStringAttribute(attributes, L"formula", &own_formula);
  int ignored = 0;
  const bool use_as_written = getIntAttribute(attributes, L"useMetabolicIsotope", &ignored);
  std::optional<std::string> current;
  if (has_own_formula) current = narrow_text(own_formula);

  const std::string narrow = narrow_name(name);
  const int n = sites.length();
  for (int i = 0; i < n; ++i) {
    CXmlElement site = sites.item(i).asElement();
    if (site.empty()) throw ConfigDocumentError(E_POINTER, "a site item is not an element");
    CXmlAttributeMap site_attributes = site.attributes();
    char aa = '\0', term = '\0';
    getCharAttribute(site_attributes, L"term", &term);
    // A terminal site's aa is not used; a residue site's must be a 7-bit letter.
    if (term == '\0') {
      read_residue_letter(site_attributes, L"aa", &aa, [&](const std::wstring& value) {
        reject_modification(name, "site " + std::to_string(i + 1) + " names the residue '" +
                                      escape_for_message(narrow_text(value).c_str()) +
                                      "', which is not a 7-bit character");
      });
    }
    if (!has_own_formula && !cyclic) {
      std::wstring site_formula;
      if (getStringAttribute(site_attributes, L"formula", &site_formula)) {
        current = narrow_text(site_formula);
      }
    }
    // The formula this site adds; with no formula anywhere, the site cannot be applied (under
    // metabolic labelling it adds the empty formula, as the labelling reads it).
    auto added = [&]() -> const char* {
      const char* labelled =
          labelled_site_formula(name, current ? current->c_str() : nullptr, use_as_written);
      if (labelled == nullptr) reject_site_without_formula(name, i);
      return labelled;
    };

    if (term != '\0') {
      if (cyclic) continue;
      if (term == 'n') {
        put_n_term(narrow.c_str(), combine_formulas("H", added()));
      } else if (term == 'c') {
        put_c_term(narrow.c_str(), combine_formulas("O H", added()));
      }
    } else if (aa == 'C') {
      // The setting holds the newest copy; the ones it held before stay reachable.
      char* cys_name = checked_strdup(narrow.c_str(), "ApplyFixedModification");
      keep_replaced_text(cys_name);
      put_cys_mod(cys_name);
      if (!cyclic) DefineAminoAcidSymbol('C', site, added());
    } else if (!cyclic) {
      DefineAminoAcidSymbol(aa, site, added());
    }
  }
  return 0;
}
