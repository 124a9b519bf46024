// Named brackets: the formula a definition gives a residue or a terminus, read as the variable
// modification setup reads it (DefineVariableModification), without defining anything.
#include <cstring>
#include <optional>
#include <string>

#include "chemconfig/config_document.h"
#include "formula/formula.h"
#include "modifications/modification_setup.h"
#include "modifications/modifications.h"
#include "peptide/chemistry.h"
#include "residues/amino_acids.h"

namespace {

PeptideError refusal(PeptideStatus status, size_t offset, std::string message) {
  PeptideError error;
  error.status = status;
  error.offset = offset;
  error.message = std::move(message);
  return error;
}

// The length LabelFormula's result would have, so that a text it would refuse is refused here.
size_t labelled_length(const char* formula, bool use_as_written) {
  return labelled_text(formula, use_as_written).size();
}

std::string where_text(char residue, char terminus) {
  if (residue != '\0') return "residue '" + message_text(&residue, 1) + "'";
  return terminus == 'n' ? "the N-terminus" : "the C-terminus";
}

}  // namespace

PeptideError bracket_base_formula(char residue, size_t offset, std::string* formula) {
  const unsigned char letter = static_cast<unsigned char>(residue);
  if (silacLabelling && letter < 128 && std::strchr(siteResidues, residue) != nullptr) {
    const char* current = aaTable != nullptr ? aaTable[letter].formula : nullptr;
    if (current != nullptr) {
      *formula = current;
      return PeptideError();
    }
  } else if (letter < 128 && !aminoAcidsElement.empty()) {
    const wchar_t wanted[2] = {static_cast<wchar_t>(letter), L'\0'};
    CXmlElement element = aminoAcidsElement.findChildByAttribute(L"aa", L"symbol", wanted);
    std::wstring text;
    if (!element.empty() && getStringAttribute(element.attributes(), L"formula", &text)) {
      *formula = narrow_text(text);
      return PeptideError();
    }
  }
  return refusal(PeptideStatus::kNoFormulaForSite, offset,
                 "the configuration has no formula of residue '" + message_text(&residue, 1) +
                     "' for a modification to change");
}

PeptideError add_named_bracket(const char* name, size_t name_length, char residue, char terminus,
                               size_t offset, bool first, std::string* formula) {
  const std::string narrow(name, name_length);
  const std::string shown = message_text(narrow);
  if (modificationsElement.empty()) {
    return refusal(PeptideStatus::kUnknownModification, offset,
                   "no modification '" + shown + "': the configuration defines none");
  }
  const std::wstring wide = widen_name(narrow.c_str());
  // A name holding a NUL byte matches no id.
  CXmlElement definition;
  if (std::memchr(name, '\0', name_length) == nullptr) definition = SelectModification(wide.c_str());
  if (definition.empty()) {
    return refusal(PeptideStatus::kUnknownModification, offset,
                   "no modification '" + shown + "' in the configuration");
  }

  // The walk of DefineVariableModification: the definition's formula, else a site's own (which
  // later sites without one keep), a resolving ref read from the referenced definition.
  CXmlAttributeMap attributes = definition.attributes();
  std::optional<std::string> own_formula;
  {
    std::wstring text;
    if (getStringAttribute(attributes, L"formula", &text)) own_formula = narrow_text(text);
  }
  const bool has_own_formula = own_formula.has_value();
  int ignored = 0;
  const bool use_as_written = getIntAttribute(attributes, L"useMetabolicIsotope", &ignored);

  bool found = false;
  std::optional<std::string> chosen;  // the formula of the matching site (last terminal one)
  CXmlNodeList sites = definition.selectNodes(L"./site");
  const int n = sites.length();
  for (int i = 0; i < n; ++i) {
    CXmlElement site = sites.item(i).asElement();
    if (site.empty()) continue;
    CXmlAttributeMap site_attributes = site.attributes();
    char aa = '\0';
    {
      std::wstring text;
      if (getStringAttribute(site_attributes, L"aa", &text) && !text.empty()) {
        aa = text[0] < 128 ? static_cast<char>(text[0]) : '\x01';  // never a residue letter
      }
    }
    CXmlElement reference;
    CXmlAttributeMap source = site_attributes;
    std::optional<std::string> site_formula = own_formula;
    bool formula_present = has_own_formula;
    std::wstring ref;
    if (getStringAttribute(site_attributes, L"ref", &ref)) {
      // The setup refuses the whole definition for a ref it cannot follow.
      reference = SelectModification(ref.c_str());
      CXmlElement first;
      if (!reference.empty()) first = reference.selectNodes(L"./site").item(0).asElement();
      if (first.empty()) {
        return refusal(PeptideStatus::kUnusableDefinition, offset,
                       "modification '" + shown + "': site " + std::to_string(i + 1) +
                           " refers to the modification '" + message_text(narrow_name(ref.c_str())) +
                           (reference.empty() ? "', which is not defined" : "', which has no site"));
      }
      std::wstring text;
      formula_present = getStringAttribute(reference.attributes(), L"formula", &text);
      if (formula_present) site_formula = narrow_text(text);
      source = first.attributes();
    }
    if (!formula_present) {
      std::wstring text;
      if (getStringAttribute(source, L"formula", &text)) {
        site_formula = narrow_text(text);
        if (reference.empty()) own_formula = site_formula;
      }
    }
    char term = '\0';
    getCharAttribute(source, L"term", &term);

    if (residue == '\0') {
      if (aa != '*') continue;
      const bool matches = terminus == 'c' ? (term == 'c' || term == '$')
                                           : (term == 'n' || term == '^');
      if (matches) {  // the last one counts, as the variable terminal mass is overwritten
        found = true;
        chosen = site_formula;
      }
    } else if (aa == residue) {
      found = true;
      chosen = site_formula;
      break;
    }
  }
  if (!found) {
    return refusal(PeptideStatus::kNoFormulaForSite, offset,
                   "modification '" + shown + "' has no site for " + where_text(residue, terminus));
  }
  if (!chosen && (!metabolicLabelling || use_as_written)) {  // LabelFormula gives null
    return refusal(PeptideStatus::kNoFormulaForSite, offset,
                   "modification '" + shown + "' gives no formula for " +
                       where_text(residue, terminus));
  }
  if (first) {
    if (residue != '\0') {
      PeptideError error = bracket_base_formula(residue, offset, formula);
      if (!error.ok()) return error;
    } else {
      *formula = terminus == 'n' ? "H" : "O H";
    }
  }
  const char* raw = chosen ? chosen->c_str() : nullptr;
  // A formula naming the label isotope has no sound relabelling (the setup refuses it too).
  if (names_label_isotope(raw, use_as_written)) {
    return refusal(PeptideStatus::kNoFormulaForSite, offset,
                   "modification '" + shown + "': its formula for " +
                       where_text(residue, terminus) + " names '" + labelIsotope +
                       "', the label isotope, and cannot be labelled (it needs "
                       "useMetabolicIsotope to be used as written)");
  }
  if (labelled_length(raw, use_as_written) >= static_cast<size_t>(kLabelledFormulaSize) ||
      formula->size() + labelled_length(raw, use_as_written) + 2 >=
          static_cast<size_t>(kFormulaResultSize)) {
    return refusal(PeptideStatus::kNoFormulaForSite, offset,
                   "modification '" + shown + "': its formula for " +
                       where_text(residue, terminus) + " is too long to apply");
  }
  const char* added = LabelFormula(raw, use_as_written);
  const std::string combined = combine_formulas(formula->c_str(), added);
  PeptideError error;
  if (!formula_weighable(combined.c_str(), offset, &error)) return error;
  *formula = combined;
  return PeptideError();
}
