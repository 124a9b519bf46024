// Internal to the library: the chemistry state that the readers, the table build and the
// modification setup work on.
//
// The process chemistry keeps its state in the library's globals (aaTable, element_count, the
// settings, ...), written by the same build steps as always. A value build (ptx::build_chemistry)
// runs those very steps over a state of its own: while a ChemistryScope is open on a thread,
// every step on that thread reads and writes the scope's state instead of the globals, its fatal
// messages and document errors end the build instead of the process, and its allocations belong
// to the state. st() is the state the calling thread works on.
//
// The state's fields are listed once, in PTX_STATE_FIELDS: ChemistryState refers to each field,
// StateStorage holds one of each for a value build, and the process state refers to the global
// of the same name.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

#include "chemconfig/element_table.h"
#include "common/fatal_error.h"
#include "formula/formula.h"
#include "modifications/modifications.h"
#include "platform/xml_document.h"
#include "residues/amino_acids.h"

namespace formula_index {
struct SymbolIndex;
}
namespace ptx {
struct PlanRecorder;
}

namespace chemistry_state {

using ResidueValues = double[kAminoAcidCount];
using SiteResidueText = char[kSiteResiduesSize];
using LabelSymbolText = char[kLabelSymbolSize];
using LabelledFormulaText = char[kLabelledFormulaSize];
using ErrorMessageText = char[kErrorMessageSize];
using FormulaResultText = char[kFormulaResultSize];
using ConstText = const char*;
using NameList = const char* const*;

// The library globals the state stands for, each under its own name.
#define PTX_STATE_GLOBALS(X)                                   \
  X(CXmlDocument, configDocument)                              \
  X(CXmlElement, modificationsElement)                         \
  X(char, config_loaded)                                       \
  X(int, element_count)                                        \
  X(char**, element_symbols)                                   \
  X(int*, element_valency)                                     \
  X(int*, isotope_count)                                       \
  X(double**, isotope_mass)                                    \
  X(double**, isotope_abundance)                               \
  X(double*, monoisotopic_mass)                                \
  X(double*, nominal_mass)                                     \
  X(double*, average_mass)                                     \
  X(FormulaElementList, formula_elements)                      \
  X(int, elements_loaded)                                      \
  X(ConstText, hydrogen_symbol)                                \
  X(char, lowercase_hydrogen)                                  \
  X(AminoAcid*, aaTable)                                       \
  X(CXmlElement, aminoAcidsElement)                            \
  X(char*, aaSymbols)                                          \
  X(char*, aaSymbolSources)                                    \
  X(char*, aaSymbolsNoBZ)                                      \
  X(char*, aaSymbolSourcesNoBZ)                                \
  X(char*, aaSymbolsNoIKX)                                     \
  X(ResidueValues, aaMass)                                     \
  X(ResidueValues, aaPkCterm)                                  \
  X(ResidueValues, aaPkNterm)                                  \
  X(ResidueValues, aaPkAside)                                  \
  X(ResidueValues, aaPkBside)                                  \
  X(SiteResidueText, siteResidues)                             \
  X(bool, silacLabelling)                                      \
  X(bool, metabolicLabelling)                                  \
  X(LabelSymbolText, labelElement)                             \
  X(LabelSymbolText, labelIsotope)                             \
  X(LabelledFormulaText, labelledFormula)                      \
  X(NameList, fixedModNames)                                   \
  X(int, fixedModCount)                                        \
  X(NameList, variableModNames)                                \
  X(int, variableModCount)                                     \
  X(int, residueVariantTotal)                                  \
  X(double, variableNTermMass)                                 \
  X(double, variableCTermMass)                                 \
  X(ErrorMessageText, g_errorMessage)                          \
  X(ConstText, params_dir)

// The library's own process state, kept in namespace chemistry_state::process.
#define PTX_STATE_INTERNALS(X)                                 \
  X(ConstText, program_id)                                     \
  X(ConstText, user_aa)                                        \
  X(ConstText, enzyme)                                         \
  X(ConstText, cys_mod)                                        \
  X(ConstText, search_mode)                                    \
  X(ConstText, n_term_name)                                    \
  X(ConstText, n_term_formula)                                 \
  X(ConstText, c_term_name)                                    \
  X(ConstText, c_term_formula)                                 \
  X(AminoAcid*, aaTableRef)                                    \
  X(bool, aaTableReady)                                        \
  X(bool, aaTableBuilt)                                        \
  X(ConstText, user_residue_text)                              \
  X(std::string, applied_labelling)                            \
  X(formula_index::SymbolIndex, symbol_index)                  \
  X(FormulaResultText, formula_result)                         \
  X(CXmlChildIndex*, modification_index)

namespace process {
#define PTX_DECLARE_INTERNAL(type, name) extern type name;
PTX_STATE_INTERNALS(PTX_DECLARE_INTERNAL)
#undef PTX_DECLARE_INTERNAL
}  // namespace process

struct ChemistryState {
#define PTX_REFER(type, name) type& name;
  PTX_STATE_GLOBALS(PTX_REFER)
  PTX_STATE_INTERNALS(PTX_REFER)
#undef PTX_REFER
  // Set for the process state only: its fatal messages end the process, and the texts it
  // replaces stay allocated (a caller may still hold them).
  bool process;
  // A value build's bookkeeping; null for the process and for a built chemistry being read.
  struct Build* build;
};

// What a value build keeps besides its fields: its allocations (released with the state), what
// it wrote to standard output, and the recorder of its plan.
struct Build {
  std::unordered_set<void*> allocations;
  std::string output;
  ptx::PlanRecorder* recorder = nullptr;
};

extern ChemistryState process_state;
// Defined here, constant-initialised, so that every file reads it straight from thread-local
// storage (an extern declaration would go through a wrapper function, whose null check g++ 12
// miscompiles under -fsanitize=undefined at -O2).
inline thread_local ChemistryState* current = nullptr;

// The state the calling thread works on.
inline ChemistryState& st() {
  ChemistryState* state = current;
  return state != nullptr ? *state : process_state;
}
// Whether the calling thread works on the process state.
inline bool on_process() { return current == nullptr; }

// A value build's fatal message or document error, thrown where the process would end.
struct BuildStop {
  std::string text;  // the message as the process writes it after the banner
};

// Makes state the calling thread's state until the scope closes (scopes nest).
class ChemistryScope {
 public:
  explicit ChemistryScope(ChemistryState& state) : saved_(current) { current = &state; }
  ~ChemistryScope() { current = saved_; }
  ChemistryScope(const ChemistryScope&) = delete;
  ChemistryScope& operator=(const ChemistryScope&) = delete;

 private:
  ChemistryState* saved_;
};

// The allocation hooks of checked_malloc and checked_free: a value build's memory is its own.
void note_allocation(void* memory);
// True when memory was a value build's and is released here.
bool release_allocation(void* memory);

}  // namespace chemistry_state

// The text fatal_error hands on for message: the message and, when errno is set, the system
// error line, cut as the process's own text is.
std::string composed_error_text(const char* message);
