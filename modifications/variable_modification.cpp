// Variable modifications: a modified residue under a symbol of its own for each residue site,
// and the masses of the terminal groups carrying a terminal modification.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>

#include "chemconfig/config_document.h"
#include "common/fatal_error.h"
#include "common/text_conversion.h"
#include "formula/formula.h"
#include "modifications/labelling.h"
#include "modifications/modification_messages.h"
#include "modifications/modification_setup.h"
#include "modifications/modifications.h"
#include "residues/amino_acids.h"
#include "residues/residue_letters.h"

double variableNTermMass = 0.0;
double variableCTermMass = 0.0;

namespace {

// Bytes of the base-formula copy: at most 127 characters.
constexpr size_t kBaseFormulaSize = 128;

// The tag of the modified residues' texts (id, formula, chains).
const char kTag[] = "DefineVariableModification";

// The symbol of the next modified form of base, by the number of forms made already; '\0'
// when the site is skipped (four forms made, or the lower-case record already defined).
char next_variant_symbol(AminoAcid* base, char aa) {
  switch (base->variantCount) {
    case 0: {
      const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(aa)));
      base->variantCount = 1;
      return aaTable[residue_index(lower)].symbol != '\0' ? '\0' : lower;
    }
    case 1: base->variantCount = 2; return 'b';
    case 2: base->variantCount = 3; return 'j';
    case 3: base->variantCount = 4; return 'z';
    default: return '\0';
  }
}

// The configuration's own aa element for letter: the child of aminoAcidsElement whose symbol
// is exactly that letter (compared as a value, so any letter is safe). Raises E_POINTER when
// there is none.
CXmlElement configured_residue(char letter) {
  if (aminoAcidsElement.empty()) {
    throw ConfigDocumentError(E_POINTER, "no <aminoAcids> element to find a residue in");
  }
  const wchar_t wanted[2] = {static_cast<wchar_t>(static_cast<unsigned char>(letter)), L'\0'};
  CXmlElement residue = aminoAcidsElement.findChildByAttribute(L"aa", L"symbol", wanted);
  if (!residue.empty()) return residue;
  throw ConfigDocumentError(E_POINTER, std::string("the configuration defines no residue '") +
                                           letter + "'");
}

// The base residue's formula: the record's current one for a SILAC residue (fixed
// modifications and the label included), otherwise the configuration's definition as written
// (never relabelled: the base's atoms are the labelled ones). A base without a formula gets the
// missing-composition message naming the letter.
std::string base_formula(char aa) {
  std::string formula;
  if (silacLabelling && std::strchr(siteResidues, aa) != nullptr) {
    const char* current = aaTable[residue_index(aa)].formula;
    if (current == nullptr) report_missing_composition(aa);
    formula = current;
  } else {
    std::wstring configured;
    if (!getStringAttribute(configured_residue(aa).attributes(), L"formula", &configured)) {
      report_missing_composition(aa);
    }
    formula = narrow_text(configured);
  }
  if (formula.size() >= kBaseFormulaSize) {
    reject_formula("The base formula", formula.c_str(), kBaseFormulaSize - 1);
  }
  return formula;
}

// A site whose ref the variable path cannot follow: the message names both definitions.
[[noreturn]] void reject_reference(const wchar_t* name, int site_index, const std::wstring& ref,
                                   const char* problem) {
  reject_modification(name, "site " + std::to_string(site_index + 1) + " refers to the modification '" +
                                escape_for_message(narrow_name(ref.c_str()).c_str()) + "', " +
                                problem);
}

// The setup appends every modified residue to the residue lists, which hold 31 letters: a
// modified residue past their room is refused here, where its modification is known. used
// modified residues are defined already; the room never passes newSymbols' own.
void check_room_for_modified_residue(const wchar_t* name, char symbol, size_t used) {
  size_t taken = 0;
  for (const char* list : {aaSymbols, aaSymbolSources, aaSymbolsNoBZ, aaSymbolSourcesNoBZ}) {
    if (list != nullptr) taken = std::max(taken, std::strlen(list));
  }
  const size_t letters = kResidueListSize - 1;
  const size_t room = taken < letters ? letters - taken : 0;
  if (used < room) return;
  const char text[2] = {symbol, '\0'};
  reject_modification(name, "its modified residue '" + escape_for_message(text) +
                                "' would be modified residue " + std::to_string(used + 1) +
                                ", and the residue lists hold " + std::to_string(room) +
                                " modified residues at most (" + std::to_string(letters) +
                                " letters, " + std::to_string(taken) +
                                " of them taken by the residues)");
}

char* copy_or_null(const char* text, const char* tag) {
  return text != nullptr ? checked_strdup(text, tag) : nullptr;
}

}  // namespace

int DefineVariableModification(const wchar_t* name, const CXmlElement& definition,
                               char* newSymbols) {
  if (definition.empty()) throw ConfigDocumentError(E_POINTER, "an empty modification");
  CXmlAttributeMap attributes = definition.attributes();
  std::optional<std::string> own_formula;
  {
    std::wstring text;
    if (getStringAttribute(attributes, L"formula", &text)) own_formula = narrow_text(text);
  }
  const bool has_own_formula = own_formula.has_value();
  int ignored = 0;
  const bool use_as_written = getIntAttribute(attributes, L"useMetabolicIsotope", &ignored);
  CXmlNodeList sites = definition.selectNodes(L"./site");
  const FormulaMassFunction mass = get_mass_function();
  int count = 0;

  const int n = sites.length();
  for (int i = 0; i < n; ++i) {
    CXmlElement site = sites.item(i).asElement();
    if (site.empty()) throw ConfigDocumentError(E_POINTER, "a site item is not an element");
    CXmlAttributeMap site_attributes = site.attributes();
    char aa = '\0';
    read_residue_letter(site_attributes, L"aa", &aa, [&](const std::wstring& value) {
      reject_modification(name, "site " + std::to_string(i + 1) + " names the residue '" +
                                    escape_for_message(narrow_text(value).c_str()) +
                                    "', which is not a 7-bit character");
    });

    // A site with ref is read from the referenced definition's first site, with that
    // definition's id and formula; a ref that names no definition, or one without sites, is
    // refused. Every other site is read as the modification's own, whatever sites came before.
    CXmlElement reference;
    CXmlAttributeMap source = site_attributes;
    std::optional<std::string> formula = own_formula;
    bool formula_present = has_own_formula;
    std::wstring ref;
    if (getStringAttribute(site_attributes, L"ref", &ref)) {
      reference = SelectModification(ref.c_str());
      if (reference.empty()) reject_reference(name, i, ref, "which is not defined in pxconfig");
      CXmlNodeList referenced_sites = reference.selectNodes(L"./site");
      if (referenced_sites.empty() || referenced_sites.length() == 0) {
        reject_reference(name, i, ref, "which has no site");
      }
      CXmlElement first = referenced_sites.item(0).asElement();
      if (first.empty()) throw ConfigDocumentError(E_POINTER, "a site item is not an element");
      std::wstring text;
      formula_present = getStringAttribute(reference.attributes(), L"formula", &text);
      if (formula_present) formula = narrow_text(text);
      source = first.attributes();
    }
    if (!formula_present) {
      std::wstring text;
      if (getStringAttribute(source, L"formula", &text)) {
        formula = narrow_text(text);
        if (reference.empty()) own_formula = formula;  // later sites without one keep it
      }
    }
    char term = '\0';
    getCharAttribute(source, L"term", &term);

    auto added = [&]() -> const char* {
      const char* labelled =
          labelled_site_formula(name, formula ? formula->c_str() : nullptr, use_as_written);
      if (labelled == nullptr) reject_site_without_formula(name, i);
      return labelled;
    };

    if (aa == '*') {
      if (term == 'c' || term == '$') {
        variableCTermMass = mass(combine_formulas("O H", added()));
      } else if (term == 'n' || term == '^') {
        variableNTermMass = mass(combine_formulas("H", added()));
      }
      continue;
    }
    if (aa == '\0') {
      reject_modification(name, "site " + std::to_string(i + 1) +
                                    " names no residue (aa) and is not a terminal site");
    }

    ++count;
    AminoAcid* base = &aaTable[residue_index(aa)];
    const char symbol = next_variant_symbol(base, aa);
    if (symbol == '\0') continue;
    const size_t used = std::strlen(newSymbols);
    check_room_for_modified_residue(name, symbol, used);
    newSymbols[used] = symbol;
    newSymbols[used + 1] = '\0';

    // What can fail comes first, so that a document error leaves nothing allocated behind; the
    // base's values are read before the record is written, as it may be the same record.
    const std::string base_text = base_formula(aa);
    const std::string combined = combine_formulas(base_text.c_str(), added());
    AminoAcid* record = &aaTable[residue_index(symbol)];
    char* id = nullptr;
    if (!reference.empty()) {
      getAllocatedStringAttribute(reference.attributes(), L"id", &id);
    } else {
      id = checked_strdup(narrow_name(name).c_str(), kTag);
    }
    char* a_chain = nullptr;
    char* b_chain = nullptr;
    if (!getAllocatedStringAttribute(source, L"AChain", &a_chain)) {
      a_chain = copy_or_null(base->AChain, kTag);
    }
    if (!getAllocatedStringAttribute(source, L"BChain", &b_chain)) {
      b_chain = copy_or_null(base->BChain, kTag);
    }
    double pk[4] = {base->pkCterm, base->pkNterm, base->pkAside, base->pkBside};
    getDoubleAttribute(source, L"pkCterm", &pk[0]);
    getDoubleAttribute(source, L"pkNterm", &pk[1]);
    getDoubleAttribute(source, L"pkAside", &pk[2]);
    getDoubleAttribute(source, L"pkBside", &pk[3]);

    keep_replaced_text(record->id);
    keep_replaced_text(record->AChain);
    keep_replaced_text(record->BChain);
    record->id = id;
    record->symbol = symbol;
    replace_record_formula(record, combined.c_str(), kTag);
    record->AChain = a_chain;
    record->BChain = b_chain;
    record->pkCterm = pk[0];
    record->pkNterm = pk[1];
    record->pkAside = pk[2];
    record->pkBside = pk[3];
  }
  return count;
}
