// The modification setup: the caller's fixed modifications (the labelling one first), then the
// variable ones when the running program and the search mode let them take part.
#include "modifications/modification_setup.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "chemconfig/config_document.h"
#include "chemistry/plan_recorder.h"
#include "chemistry/state.h"
#include "common/fatal_error.h"
#include "common/settings.h"
#include "common/text_conversion.h"
#include "modifications/modification_messages.h"
#include "modifications/modifications.h"
#include "residues/amino_acids.h"
#include "residues/definitions.h"

using chemistry_state::st;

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

// For a value build's plan: the place in its list of the name applied next.
void note_position(int i) {
  if (ptx::PlanRecorder* recorder = ptx::plan_recorder()) recorder->position = i;
}

// For a value build's plan: the residues the fixed modifications changed, and whether the forms
// made from each keep the changes. The changes of a site without a residue letter ('*' or none)
// reach no residue a peptide uses.
void note_fixed_residues() {
  ptx::PlanRecorder* recorder = ptx::plan_recorder();
  if (recorder == nullptr) return;
  std::vector<ptx::FixedResidue>& residues = recorder->plan.fixed_residues;
  for (const ptx::FormulaChange& change : recorder->plan.changes) {
    if (change.terminus != '\0' || change.residue == '\0' || change.residue == '*') continue;
    auto it = residues.begin();
    while (it != residues.end() && it->residue != change.residue) ++it;
    if (it == residues.end()) {
      ptx::FixedResidue residue;
      residue.residue = change.residue;
      residue.kept_by_forms = forms_keep_fixed_changes(change.residue);
      it = residues.insert(residues.end(), residue);
    }
    if (std::find(it->modifications.begin(), it->modifications.end(), change.modification) ==
        it->modifications.end()) {
      it->modifications.push_back(change.modification);
    }
  }
}

// The fixed names in list order up to the first labelling one, each looked up (an undefined
// name is reported before anything is applied); the labelling is applied, so that every other
// formula is read under its label. found receives the definitions looked up, by position.
// Returns the labelling's name (null when there is none).
const char* apply_labelling_first(const char* const* names, int count,
                                  std::vector<CXmlElement>* found) {
  found->reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const std::wstring name = widen_name(name_at(names, i));
    CXmlElement definition = SelectModification(name.c_str());
    if (definition.empty()) ReportUndefinedModification(name.c_str());
    found->push_back(definition);
    if (HasIsotopeAttribute(definition)) {
      note_position(i);
      ApplyFixedModification(name.c_str(), definition);
      st().metabolicLabelling = true;
      return name_at(names, i);
    }
  }
  return nullptr;
}

// The other fixed names in list order; the labelling's name is skipped wherever it stands.
void apply_other_fixed(const char* const* names, int count, const char* labelling_name,
                       const std::vector<CXmlElement>& found) {
  for (int i = 0; i < count; ++i) {
    if (labelling_name != nullptr && std::strcmp(name_at(names, i), labelling_name) == 0) {
      continue;
    }
    const std::wstring name = widen_name(name_at(names, i));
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
    note_position(i);
    ApplyFixedModification(name.c_str(), definition);
  }
}

// The variable names in list order, then their modified residues appended to the residue lists
// and the per-letter arrays recomputed.
void define_variable_modifications(const char* const* names, int count) {
  chemistry_state::ChemistryState& s = st();
  char newSymbols[kNewSymbolsSize] = "";
  int total = 0;
  for (int i = 0; i < count; ++i) {
    const char* narrow = name_at(names, i);
    const std::wstring name = widen_name(narrow);
    CXmlElement definition = SelectModification(name.c_str());
    if (definition.empty()) {
      fatal_error(format_error_message("Modification %s is not defined in pxconfig.xml",
                                       escape_for_message(narrow).c_str()));
    }
    note_position(i);
    total += DefineVariableModification(name.c_str(), definition, newSymbols);
  }
  for (const char* p = newSymbols; *p != '\0'; ++p) {
    append_residue_letter(s.aaSymbols, "aaSymbols", *p);
    append_residue_letter(s.aaSymbolSources, "aaSymbolSources", *p);
    append_residue_letter(s.aaSymbolsNoBZ, "aaSymbolsNoBZ", *p);
    append_residue_letter(s.aaSymbolSourcesNoBZ, "aaSymbolSourcesNoBZ", *p);
  }
  s.residueVariantTotal = total;
  UpdateAminoAcidValues();
}

}  // namespace

bool variable_modifications_take_part() {
  const char* program = get_program_id();
  const char* mode = get_search_mode();
  if (program == nullptr) return equal(mode, "variable") || equal(mode, "homology");
  if (equal(program, "qxprobe")) return !equal(mode, "identity");
  return true;
}

int InitializeModifications(const char* const* fixedNames, int fixedCount,
                            const char* const* variableNames, int variableCount) {
  chemistry_state::ChemistryState& s = st();
  s.fixedModNames = fixedNames;
  s.fixedModCount = fixedCount;
  s.variableModNames = variableNames;
  s.variableModCount = variableCount;
  if (s.modificationsElement.empty()) return 0;
  // A null array or a count of 0 or less is an empty list.
  if (fixedNames == nullptr || fixedCount < 0) fixedCount = 0;
  if (variableNames == nullptr || variableCount < 0) variableCount = 0;

  std::vector<CXmlElement> found;
  const char* labelling_name = apply_labelling_first(fixedNames, fixedCount, &found);
  apply_other_fixed(fixedNames, fixedCount, labelling_name, found);
  note_fixed_residues();

  if (variable_modifications_take_part()) {
    define_variable_modifications(variableNames, variableCount);
  } else if (fixedCount > 0) {
    // The per-letter arrays follow the fixed modifications in every mode, not only when the
    // variable pass recomputes them.
    UpdateAminoAcidValues();
  }
  return 0;
}
