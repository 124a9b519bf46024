// The modification setup: the caller's fixed modifications (the labelling one first), then the
// variable ones when the running program and the search mode let them take part.
#include <cstring>
#include <string>
#include <vector>

#include "chemconfig/config_document.h"
#include "common/fatal_error.h"
#include "common/settings.h"
#include "common/text_conversion.h"
#include "modifications/modification_messages.h"
#include "modifications/modification_setup.h"
#include "modifications/modifications.h"
#include "residues/amino_acids.h"
#include "residues/definitions.h"

const char* const* fixedModNames = nullptr;
int fixedModCount = 0;
const char* const* variableModNames = nullptr;
int variableModCount = 0;
int residueVariantTotal = 0;

namespace {

const char* name_at(const char* const* names, int i) {
  return names[i] != nullptr ? names[i] : "";
}

bool equal(const char* a, const char* b) {
  return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

// Whether variable modifications take part, by the running program and the search mode.
bool variable_modifications_take_part() {
  const char* program = get_program_id();
  const char* mode = get_search_mode();
  if (program == nullptr) return equal(mode, "variable") || equal(mode, "homology");
  if (equal(program, "qxprobe")) return !equal(mode, "identity");
  return true;
}

}  // namespace

int InitializeModifications(const char* const* fixedNames, int fixedCount,
                            const char* const* variableNames, int variableCount) {
  fixedModNames = fixedNames;
  fixedModCount = fixedCount;
  variableModNames = variableNames;
  variableModCount = variableCount;
  if (modificationsElement.empty()) return 0;
  // A null array or a count of 0 or less is an empty list.
  if (fixedNames == nullptr || fixedCount < 0) fixedCount = 0;
  if (variableNames == nullptr || variableCount < 0) variableCount = 0;

  int status = 0;
  // The labelling modification goes first: every other formula is read under its label.
  const char* labelling_name = nullptr;
  std::vector<CXmlElement> found;  // the definitions the first pass looked up, by position
  found.reserve(static_cast<size_t>(fixedCount));
  for (int i = 0; i < fixedCount; ++i) {
    const std::wstring name = widen_name(name_at(fixedNames, i));
    CXmlElement definition = SelectModification(name.c_str());
    if (definition.empty()) ReportUndefinedModification(name.c_str());
    found.push_back(definition);
    if (HasIsotopeAttribute(definition)) {
      labelling_name = name_at(fixedNames, i);
      status = ApplyFixedModification(name.c_str(), definition);
      metabolicLabelling = true;
      break;
    }
  }
  for (int i = 0; i < fixedCount; ++i) {
    if (labelling_name != nullptr && std::strcmp(name_at(fixedNames, i), labelling_name) == 0) {
      continue;
    }
    const std::wstring name = widen_name(name_at(fixedNames, i));
    const CXmlElement definition = static_cast<size_t>(i) < found.size()
                                       ? found[static_cast<size_t>(i)]
                                       : SelectModification(name.c_str());
    // A second labelling would exchange elements again: 15N under two ids would leave the
    // nitrogen natural, 15N with 13C give masses that depend on the order.
    if (labelling_name != nullptr && !definition.empty() && HasIsotopeAttribute(definition)) {
      reject_modification(name.c_str(), "it is a labelling, and the labelling '" +
                                            escape_for_message(labelling_name) +
                                            "' is applied already; a load applies one labelling");
    }
    status = ApplyFixedModification(name.c_str(), definition);
  }

  if (!variable_modifications_take_part()) {
    // The per-letter arrays follow the fixed modifications in every mode, not only when the
    // variable pass recomputes them.
    if (fixedCount > 0) UpdateAminoAcidValues();
    return status;
  }

  char newSymbols[kNewSymbolsSize] = "";
  int total = 0;
  for (int i = 0; i < variableCount; ++i) {
    const char* narrow = name_at(variableNames, i);
    const std::wstring name = widen_name(narrow);
    CXmlElement definition = SelectModification(name.c_str());
    if (definition.empty()) {
      fatal_error(format_error_message("Modification %s is not defined in pxconfig.xml",
                                       escape_for_message(narrow).c_str()));
    }
    total += DefineVariableModification(name.c_str(), definition, newSymbols);
  }
  for (const char* p = newSymbols; *p != '\0'; ++p) {
    append_residue_letter(aaSymbols, "aaSymbols", *p);
    append_residue_letter(aaSymbolSources, "aaSymbolSources", *p);
    append_residue_letter(aaSymbolsNoBZ, "aaSymbolsNoBZ", *p);
    append_residue_letter(aaSymbolSourcesNoBZ, "aaSymbolSourcesNoBZ", *p);
  }
  residueVariantTotal = total;
  UpdateAminoAcidValues();
  return status;
}
