// The process chemistry as a value: what its build was given, and a snapshot of what the build
// left, taken when the build returns.
#include "chemistry/default_chemistry.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "chemconfig/config_loader.h"
#include "chemistry/chemistry.h"
#include "chemistry/chemistry_data.h"
#include "chemistry/state.h"
#include "chemistry/state_storage.h"
#include "common/settings.h"

namespace ptx {

namespace {

using chemistry_state::ChemistryState;
using chemistry_state::StateStorage;

constexpr char kTag[] = "default_chemistry";

struct ProcessRecord {
  std::mutex mutex;
  std::optional<Selection> selection;
  // The copy of the state the build left, until the first default_chemistry call weighs its
  // letters (the build itself calls nothing more of the library), then the snapshot.
  std::unique_ptr<ChemistryData> pending;
  std::shared_ptr<const Chemistry> snapshot;
};

ProcessRecord& record() {
  static ProcessRecord* const process = new ProcessRecord;  // never destroyed: exit may use it
  return *process;
}

std::string text_of(const char* text) { return text != nullptr ? text : ""; }

char* copy_text(const char* text) { return text != nullptr ? checked_strdup(text, kTag) : nullptr; }

template <typename T>
T* copy_array(const T* from, int count) {
  if (from == nullptr || count <= 0) return nullptr;
  T* to = static_cast<T*>(
      checked_malloc(static_cast<int>(sizeof(T) * static_cast<size_t>(count)), kTag));
  std::memcpy(to, from, sizeof(T) * static_cast<size_t>(count));
  return to;
}

// The element table the formulas use, copied; the builder's references name the copy too.
void copy_elements(const ChemistryState& from, StateStorage& to) {
  const FormulaElementList& list = from.formula_elements;
  const int n = list.count;
  FormulaElementList copy{};
  copy.count = n;
  copy.valency = copy_array(list.valency, n);
  copy.isotope_count = copy_array(list.isotope_count, n);
  copy.monoisotopic_mass = copy_array(list.monoisotopic_mass, n);
  copy.nominal_mass = copy_array(list.nominal_mass, n);
  copy.average_mass = copy_array(list.average_mass, n);
  if (n > 0) {
    copy.symbols = static_cast<char**>(checked_calloc(static_cast<int>(sizeof(char*) * n), kTag));
    copy.isotope_mass =
        static_cast<double**>(checked_calloc(static_cast<int>(sizeof(double*) * n), kTag));
    copy.isotope_abundance =
        static_cast<double**>(checked_calloc(static_cast<int>(sizeof(double*) * n), kTag));
    for (int i = 0; i < n; ++i) {
      copy.symbols[i] = copy_text(list.symbols != nullptr ? list.symbols[i] : nullptr);
      const int m = list.isotope_count != nullptr ? list.isotope_count[i] : 0;
      copy.isotope_mass[i] =
          copy_array(list.isotope_mass != nullptr ? list.isotope_mass[i] : nullptr, m);
      copy.isotope_abundance[i] =
          copy_array(list.isotope_abundance != nullptr ? list.isotope_abundance[i] : nullptr, m);
    }
  }
  to.formula_elements_ = copy;
  to.element_count_ = copy.count;
  to.element_symbols_ = copy.symbols;
  to.element_valency_ = copy.valency;
  to.isotope_count_ = copy.isotope_count;
  to.isotope_mass_ = copy.isotope_mass;
  to.isotope_abundance_ = copy.isotope_abundance;
  to.monoisotopic_mass_ = copy.monoisotopic_mass;
  to.nominal_mass_ = copy.nominal_mass;
  to.average_mass_ = copy.average_mass;
  to.elements_loaded_ = from.elements_loaded;
  to.hydrogen_symbol_ = from.hydrogen_symbol;  // a literal, "H" or "h"
  to.lowercase_hydrogen_ = from.lowercase_hydrogen;
}

// The residue table and lists, copied.
void copy_residues(const ChemistryState& from, StateStorage& to) {
  if (from.aaTable != nullptr) {
    to.aaTable_ = copy_array(from.aaTable, kAminoAcidCount);
    for (int i = 0; i < kAminoAcidCount; ++i) {
      AminoAcid& record = to.aaTable_[i];
      const AminoAcid& source = from.aaTable[i];
      record.id = copy_text(source.id);
      record.formula = copy_text(source.formula);
      record.AChain = copy_text(source.AChain);
      record.BChain = copy_text(source.BChain);
      if (source.formula != nullptr && source.formula == from.user_residue_text) {
        to.user_residue_text_ = record.formula;
      }
    }
  }
  to.aaTableRef_ = from.aaTableRef == from.aaTable ? to.aaTable_ : nullptr;
  to.aaTableReady_ = from.aaTableReady && to.aaTableRef_ != nullptr;
  to.aaTableBuilt_ = from.aaTableBuilt;
  to.aaSymbols_ = copy_array(from.aaSymbols, kResidueListSize);
  to.aaSymbolSources_ = copy_array(from.aaSymbolSources, kResidueListSize);
  to.aaSymbolsNoBZ_ = copy_array(from.aaSymbolsNoBZ, kResidueListSize);
  to.aaSymbolSourcesNoBZ_ = copy_array(from.aaSymbolSourcesNoBZ, kResidueListSize);
  to.aaSymbolsNoIKX_ = copy_array(from.aaSymbolsNoIKX, kResidueListSize);
  std::memcpy(to.aaMass_, from.aaMass, sizeof to.aaMass_);
  std::memcpy(to.aaPkCterm_, from.aaPkCterm, sizeof to.aaPkCterm_);
  std::memcpy(to.aaPkNterm_, from.aaPkNterm, sizeof to.aaPkNterm_);
  std::memcpy(to.aaPkAside_, from.aaPkAside, sizeof to.aaPkAside_);
  std::memcpy(to.aaPkBside_, from.aaPkBside, sizeof to.aaPkBside_);
  std::memcpy(to.siteResidues_, from.siteResidues, sizeof to.siteResidues_);
}

// The modification setup's results and the settings, copied.
void copy_setup(const ChemistryState& from, StateStorage& to) {
  to.configDocument_ = from.configDocument;
  to.modificationsElement_ = from.modificationsElement;
  to.aminoAcidsElement_ = from.aminoAcidsElement;
  to.config_loaded_ = 1;
  to.silacLabelling_ = from.silacLabelling;
  to.metabolicLabelling_ = from.metabolicLabelling;
  std::memcpy(to.labelElement_, from.labelElement, sizeof to.labelElement_);
  std::memcpy(to.labelIsotope_, from.labelIsotope, sizeof to.labelIsotope_);
  std::memcpy(to.labelledFormula_, from.labelledFormula, sizeof to.labelledFormula_);
  to.applied_labelling_ = from.applied_labelling;
  for (int i = 0; from.fixedModNames != nullptr && i < from.fixedModCount; ++i) {
    to.fixed_names.push_back(text_of(from.fixedModNames[i]));
  }
  for (int i = 0; from.variableModNames != nullptr && i < from.variableModCount; ++i) {
    to.variable_names.push_back(text_of(from.variableModNames[i]));
  }
  for (const std::string& name : to.fixed_names) to.fixed_pointers.push_back(name.c_str());
  for (const std::string& name : to.variable_names) to.variable_pointers.push_back(name.c_str());
  to.fixedModNames_ = to.fixed_pointers.data();
  to.fixedModCount_ = from.fixedModCount;
  to.variableModNames_ = to.variable_pointers.data();
  to.variableModCount_ = from.variableModCount;
  to.residueVariantTotal_ = from.residueVariantTotal;
  to.variableNTermMass_ = from.variableNTermMass;
  to.variableCTermMass_ = from.variableCTermMass;
  to.params_dir_ = to.keep(text_of(from.params_dir));
  to.program_id_ = from.program_id != nullptr ? to.keep(from.program_id) : nullptr;
  to.user_aa_ = to.keep(text_of(from.user_aa));
  to.enzyme_ = to.keep(text_of(from.enzyme));
  to.cys_mod_ = to.keep(text_of(from.cys_mod));
  to.search_mode_ = to.keep(text_of(from.search_mode));
  to.n_term_name_ = to.keep(text_of(from.n_term_name));
  to.n_term_formula_ = to.keep(text_of(from.n_term_formula));
  to.c_term_name_ = to.keep(text_of(from.c_term_name));
  to.c_term_formula_ = to.keep(text_of(from.c_term_formula));
  if (from.modification_index != nullptr) to.index = *from.modification_index;
  to.modification_index_ = &to.index;
}

// A copy of the process state as it is now.
std::unique_ptr<ChemistryData> copy_of_process(const Selection& selection) {
  auto data = std::make_unique<ChemistryData>();
  data->storage = std::make_unique<StateStorage>();
  StateStorage& storage = *data->storage;
  const ChemistryState& process = chemistry_state::process_state;
  {
    // The copies are the storage's own, released with it.
    const chemistry_state::ChemistryScope scope(storage.state());
    copy_elements(process, storage);
    copy_residues(process, storage);
    copy_setup(process, storage);
  }
  data->plan.selection = selection;
  finish_plan(storage.state(), &data->plan);
  return data;
}

}  // namespace

void note_process_build_started(const char* const* fixed, int fixed_count,
                                const char* const* variable, int variable_count) {
  Selection selection;
  for (int i = 0; fixed != nullptr && i < fixed_count; ++i)
    selection.fixed.push_back(text_of(fixed[i]));
  for (int i = 0; variable != nullptr && i < variable_count; ++i) {
    selection.variable.push_back(text_of(variable[i]));
  }
  const ChemistryState& process = chemistry_state::process_state;
  if (process.program_id != nullptr) selection.program = process.program_id;
  selection.mode = text_of(process.search_mode);
  selection.enzyme = text_of(process.enzyme);
  selection.user_aa = text_of(process.user_aa);
  selection.n_term_name = text_of(process.n_term_name);
  selection.n_term_formula = text_of(process.n_term_formula);
  selection.c_term_name = text_of(process.c_term_name);
  selection.c_term_formula = text_of(process.c_term_formula);
  selection.cys_mod = text_of(process.cys_mod);
  selection.lowercase_hydrogen = process.lowercase_hydrogen != 0;
  const std::lock_guard<std::mutex> lock(record().mutex);
  record().selection = std::move(selection);
}

void note_process_build_finished() {
  ProcessRecord& process = record();
  Selection selection;
  {
    const std::lock_guard<std::mutex> lock(process.mutex);
    if (!process.selection) return;
    selection = *process.selection;
  }
  std::unique_ptr<ChemistryData> copy = copy_of_process(selection);
  const std::lock_guard<std::mutex> lock(process.mutex);
  process.pending = std::move(copy);
  process.snapshot.reset();
}

std::shared_ptr<const Chemistry> default_chemistry() {
  if (!config_loaded) load_configuration(nullptr, 0, nullptr, 0, nullptr, 0);
  ProcessRecord& process = record();
  const std::lock_guard<std::mutex> lock(process.mutex);
  if (process.pending != nullptr) {
    take_tables(process.pending.get());
    process.snapshot = std::make_shared<const Chemistry>(std::move(process.pending));
  }
  return process.snapshot;
}

std::optional<Selection> default_selection() {
  const std::lock_guard<std::mutex> lock(record().mutex);
  return record().selection;
}

}  // namespace ptx
