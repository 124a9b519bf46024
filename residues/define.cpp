// Amino-acid definitions: a record read from an aa element or from a fixed modification's site,
// the CNBr residue 'o', and the two readers of modification elements.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "chemconfig/config_document.h"
#include "chemconfig/known_attributes.h"
#include "chemistry/state.h"
#include "common/fatal_error.h"
#include "common/settings.h"
#include "common/text_conversion.h"
#include "formula/formula.h"
#include "residues/amino_acids.h"
#include "residues/definitions.h"
#include "residues/residue_letters.h"

using chemistry_state::st;

namespace {

const char kTag[] = "DefineAminoAcid";

// Texts replaced but not released, reachable until exit (this list is never destroyed).
std::vector<void*>* const replaced_texts = new std::vector<void*>;

// Releases a formula the record owns. The user residue's formula is the setting's own text,
// which the record never owned: it is kept, not released.
void release_formula(char* formula) {
  if (formula == nullptr) return;
  if (formula == st().user_residue_text) {
    keep_replaced_text(formula);
    return;
  }
  checked_free(formula, kTag);
}

// A pK attribute: its leading number (as wcstod reads it; 0.0 without one) when present and not
// empty, kNoPkValue otherwise. The conversion leaves errno as it found it.
double pk_value(const CXmlAttributeMap& attributes, const wchar_t* name) {
  std::wstring text;
  if (!getStringAttribute(attributes, name, &text) || text.empty()) return kNoPkValue;
  const CErrnoGuard keep_errno;
  return std::wcstod(text.c_str(), nullptr);
}

}  // namespace

bool read_residue_letter(const CXmlAttributeMap& attributes, const wchar_t* name, char* letter,
                         const std::function<void(const std::wstring& value)>& reject) {
  std::wstring value;
  if (!getStringAttribute(attributes, name, &value)) return false;
  if (!residue_letter_of(value, letter)) reject(value);
  return true;
}

void note_user_residue_text(const char* text) { st().user_residue_text = text; }

void keep_replaced_text(void* text) {
  // A value build's texts are released with its state.
  if (text != nullptr && st().process) replaced_texts->push_back(text);
}

void replace_record_formula(AminoAcid* record, const char* text, const char* tag) {
  char* copy = text != nullptr ? checked_strdup(text, tag) : nullptr;
  release_formula(record->formula);
  record->formula = copy;
}

int DefineAminoAcid(AminoAcid* record, const CXmlElement& element, const char* extra) {
  if (element.empty()) throw ConfigDocumentError(E_POINTER, "DefineAminoAcid on an empty element");
  CXmlAttributeMap attributes = element.attributes();

  if (record->formula != nullptr && extra != nullptr) {
    // The modification adds to what the residue has; the site's own formula is not read.
    replace_record_formula(record, combine_formulas(record->formula, extra), kTag);
  } else {
    if (record->formula != nullptr) {
      release_formula(record->formula);
      record->formula = nullptr;
    }
    getAllocatedStringAttribute(attributes, known_attribute::kFormula, &record->formula);
  }

  char* chain = nullptr;
  if (getAllocatedStringAttribute(attributes, known_attribute::kAChain, &chain)) {
    checked_free(record->AChain, kTag);
    record->AChain = chain;
  }
  if (getAllocatedStringAttribute(attributes, known_attribute::kBChain, &chain)) {
    checked_free(record->BChain, kTag);
    record->BChain = chain;
  }

  record->pkCterm = pk_value(attributes, known_attribute::kPkCterm);
  record->pkNterm = pk_value(attributes, known_attribute::kPkNterm);
  record->pkAside = pk_value(attributes, known_attribute::kPkAside);
  record->pkBside = pk_value(attributes, known_attribute::kPkBside);
  return 0;
}

int DefineAminoAcidSymbol(char c, const CXmlElement& element, const char* extra) {
  if (st().aaTable == nullptr) {
    throw ConfigDocumentError(E_POINTER, "DefineAminoAcidSymbol before the amino-acid table");
  }
  return DefineAminoAcid(&st().aaTable[residue_index(c)], element, extra);
}

bool AddCnbrResidue(bool define) {
  chemistry_state::ChemistryState& s = st();
  const char* enzyme = get_enzyme();
  const char* program = get_program_id();
  const bool applies = (enzyme != nullptr && std::strcmp(enzyme, "CNBr") == 0) ||
                       (program != nullptr && std::strcmp(program, "qxfragment") == 0);
  if (!applies) return false;
  // Before the table build there are no lists yet; the build adds the residue itself.
  if (s.aaSymbolsNoBZ == nullptr || s.aaSymbolSourcesNoBZ == nullptr) return true;
  if (std::strchr(s.aaSymbolsNoBZ, cnbrResidue) != nullptr) return true;

  append_residue_letter(s.aaSymbolsNoBZ, "aaSymbolsNoBZ", cnbrResidue);
  append_residue_letter(s.aaSymbolSourcesNoBZ, "aaSymbolSourcesNoBZ", cnbrResidue);
  if (!define) return true;

  wchar_t path[64];
  std::swprintf(path, sizeof path / sizeof path[0], L"aa[@symbol='%c']", cnbrResidue);
  if (s.aminoAcidsElement.empty()) {
    throw ConfigDocumentError(E_POINTER, "AddCnbrResidue without an <aminoAcids> element");
  }
  CXmlElement residue = s.aminoAcidsElement.selectSingleNode(path).asElement();
  if (residue.empty()) return true;
  if (s.aaTable == nullptr) {
    throw ConfigDocumentError(E_POINTER, "AddCnbrResidue before the amino-acid table");
  }
  AminoAcid* record = &s.aaTable[static_cast<unsigned char>(cnbrResidue)];
  record->symbol = cnbrResidue;
  keep_replaced_text(record->id);
  getAllocatedStringAttribute(residue.attributes(), known_attribute::kId, &record->id);
  DefineAminoAcid(record, residue, nullptr);
  return true;
}

bool HasIsotopeAttribute(const CXmlElement& element) {
  if (element.empty()) {
    throw ConfigDocumentError(E_POINTER, "HasIsotopeAttribute on an empty element");
  }
  char ignored = '\0';
  return getCharAttribute(element.attributes(), known_attribute::kLabelIsotope, &ignored);
}

void ReadSiteResidues(const CXmlElement& element) {
  chemistry_state::ChemistryState& s = st();
  if (element.empty()) throw ConfigDocumentError(E_POINTER, "ReadSiteResidues on an empty element");
  CXmlNodeList sites = element.selectNodes(L"./site");
  s.siteResidues[0] = '\0';
  if (sites.empty()) throw ConfigDocumentError(E_POINTER, "ReadSiteResidues without a site list");
  size_t length = 0;
  const int n = sites.length();
  for (int i = 0; i < n; ++i) {
    CXmlElement site = sites.item(i).asElement();
    if (site.empty()) throw ConfigDocumentError(E_POINTER, "ReadSiteResidues on an empty site");
    char letter = '\0';
    const bool present = read_residue_letter(
        site.attributes(), known_attribute::kResidue, &letter, [&](const std::wstring& value) {
          std::wstring id;
          getStringAttribute(element.attributes(), known_attribute::kId, &id);
          fatal_error(format_prefixed_error(
              "Site %d of the modification '%s' names the residue '%s', which "
              "is not a 7-bit character.\n",
              i + 1, escape_for_message(narrow_text(id).c_str()).c_str(),
              escape_for_message(narrow_text(value).c_str()).c_str()));
        });
    if (!present || letter == '*' || letter == '\0') continue;
    if (length + 1 >= sizeof s.siteResidues) {
      s.siteResidues[length] = '\0';
      std::wstring id;
      getStringAttribute(element.attributes(), known_attribute::kId, &id);
      fatal_error(
          format_prefixed_error("The SILAC modification '%s' names more than %d site residues.\n",
                                escape_for_message(narrow_text(id).c_str()).c_str(),
                                static_cast<int>(sizeof s.siteResidues) - 1));
    }
    s.siteResidues[length++] = letter;
  }
  s.siteResidues[length] = '\0';
}

// The setting's text the table build gave the user residue as its formula. It is remembered
// rather than compared with the setting, which a caller may have changed since.
namespace chemistry_state::process {
const char* user_residue_text = nullptr;
}
