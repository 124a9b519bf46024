// Metabolic labelling: the labelled element exchanges its data with its isotope's in the
// element table, and later modification formulas are rewritten symbol by symbol.
#include "modifications/labelling.h"

#include <cstring>
#include <string>

#include "chemconfig/config_document.h"
#include "chemconfig/element_table.h"
#include "chemconfig/known_attributes.h"
#include "chemistry/plan_recorder.h"
#include "chemistry/state.h"
#include "common/fatal_error.h"
#include "modifications/modification_messages.h"
#include "modifications/modification_setup.h"
#include "modifications/modifications.h"
#include "residues/amino_acids.h"

using chemistry_state::st;

bool silacLabelling = false;
bool metabolicLabelling = false;
char labelElement[kLabelSymbolSize];
char labelIsotope[kLabelSymbolSize];
char labelledFormula[kLabelledFormulaSize];

namespace {

// An element symbol is a run of ASCII letters (formula/formula.h).
bool is_symbol_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The end of the symbol that starts at text[i], a letter.
size_t symbol_end(const std::string& text, size_t i) {
  while (i < text.size() && is_symbol_letter(text[i])) ++i;
  return i;
}

// The table is loaded before the scan, since the loop trusts element_count. The match is exact and
// case-sensitive, and null slots are passed over.
bool element_table_defines(const char* symbol) {
  ensure_elements_loaded();
  for (int i = 0; i < st().element_count; ++i) {
    if (st().element_symbols[i] != nullptr && std::strcmp(st().element_symbols[i], symbol) == 0)
      return true;
  }
  return false;
}

// Reads the labelling attribute what (L"element" or L"isotope") into out, its 4-byte buffer.
// Absent, empty, too long or not a symbol of the element table: refused.
void read_label_symbol(const wchar_t* name, const CXmlAttributeMap& attributes,
                       const wchar_t* what, const char* long_name, char* out) {
  const std::string attribute = narrow_name(what);
  std::wstring value;
  if (!getStringAttribute(attributes, what, &value)) {
    reject_modification(name, "its labelling attribute " + attribute + " is absent");
  }
  const std::string symbol = narrow_text(value);
  if (symbol.empty()) {
    reject_modification(name, "its labelling attribute " + attribute + " is empty");
  }
  // One byte is kept for the terminator: with a buffer of 4, three characters pass and four are
  // refused, which is what lets the copy into out fit.
  if (symbol.size() >= static_cast<size_t>(kLabelSymbolSize)) {
    reject_modification(name, std::string("its ") + long_name + " '" +
                                  escape_for_message(symbol.c_str()) + "' is longer than " +
                                  std::to_string(kLabelSymbolSize - 1) + " characters");
  }
  if (!element_table_defines(symbol.c_str())) {
    reject_modification(name, "its labelling attribute " + attribute + ", '" +
                                  escape_for_message(symbol.c_str()) +
                                  "', is not a symbol of the element table");
  }
  std::memcpy(out, symbol.c_str(), symbol.size() + 1);
}

}  // namespace

// Walks the text run by run and compares whole runs, so a digit, bracket or space must separate
// two symbols. Searching for N finds it in H(3) N(1), but not in Na, nor in NH, which is one run
// of two letters.
bool formula_names_symbol(const char* formula, const char* symbol) {
  if (formula == nullptr || symbol == nullptr || symbol[0] == '\0') return false;
  const std::string text = formula;
  for (size_t i = 0; i < text.size();) {
    if (!is_symbol_letter(text[i])) {
      ++i;
      continue;
    }
    const size_t end = symbol_end(text, i);
    if (text.compare(i, end - i, symbol) == 0) return true;
    i = end;
  }
  return false;
}

// Copies everything between symbols unchanged and replaces the matching runs. With labelElement N
// and labelIsotope Nx, H(3) N(2) becomes H(3) Nx(2): the counts stay, only the symbol differs.
std::string labelled_text(const char* formula, bool useAsWritten) {
  chemistry_state::ChemistryState& s = st();
  const std::string source = formula != nullptr ? formula : "";
  if (!s.metabolicLabelling || useAsWritten) return source;
  // Whole symbols only: with N labelled, Na stays Na and Nx stays Nx.
  std::string labelled;
  for (size_t i = 0; i < source.size();) {
    if (!is_symbol_letter(source[i])) {
      labelled += source[i++];
      continue;
    }
    const size_t end = symbol_end(source, i);
    if (s.labelElement[0] != '\0' && source.compare(i, end - i, s.labelElement) == 0) {
      // An isotope symbol longer than the element's makes the text grow with each replacement, so
      // a formula that fitted before may no longer fit labelledFormula.
      labelled += s.labelIsotope;
    } else {
      labelled.append(source, i, end - i);
    }
    i = end;
  }
  return labelled;
}

// The result is either the caller's own pointer or the one shared buffer, which the next rewriting
// call overwrites; copy it to keep it longer. A null formula comes back as null without rewriting
// and as empty text with it.
const char* LabelFormula(const char* formula, bool useAsWritten) {
  chemistry_state::ChemistryState& s = st();
  if (!s.metabolicLabelling || useAsWritten) return formula;
  const std::string labelled = labelled_text(formula, false);
  if (labelled.size() >= sizeof s.labelledFormula) {
    reject_formula("The labelled formula of", formula != nullptr ? formula : "",
                   sizeof s.labelledFormula - 1);
  }
  std::memcpy(s.labelledFormula, labelled.c_str(), labelled.size() + 1);
  return s.labelledFormula;
}

bool names_label_isotope(const char* formula, bool useAsWritten) {
  return st().metabolicLabelling && !useAsWritten &&
         formula_names_symbol(formula, st().labelIsotope);
}

void ApplyLabelling(const wchar_t* name, const CXmlAttributeMap& attributes) {
  // Both symbols are checked before the element table is touched, because the exchange needs two
  // known entries and a refusal ends the process.
  read_label_symbol(name, attributes, known_attribute::kLabelElement, "label element",
                    st().labelElement);
  read_label_symbol(name, attributes, known_attribute::kLabelIsotope, "label isotope",
                    st().labelIsotope);
  st().applied_labelling = narrow_name(name);
  // After the exchange the element's symbol carries the isotope's data and the other way round. A
  // formula rewritten from N to Nx therefore gets the data N had before, while one used as written
  // gets the isotope's. A second exchange of the same pair would undo the first.
  swap_element_data(st().labelElement, st().labelIsotope);
  if (ptx::PlanRecorder* recorder = ptx::plan_recorder()) {
    recorder->plan.labelling = st().applied_labelling;
    recorder->plan.label_element = st().labelElement;
    recorder->plan.label_isotope = st().labelIsotope;
  }
  // Residue masses depend on the element data, so they are recomputed after the exchange; done
  // earlier, they would keep the old values.
  UpdateAminoAcidMasses();
}

const std::string& labelling_name() { return st().applied_labelling; }

const char* labelled_site_formula(const wchar_t* name, const char* formula, bool useAsWritten) {
  // The check comes before the rewriting because afterwards an isotope symbol that was written out
  // and one put in for the element look the same.
  if (names_label_isotope(formula, useAsWritten)) {
    reject_modification(name, "its formula '" + escape_for_message(formula) + "' names '" +
                                  escape_for_message(st().labelIsotope) +
                                  "', the isotope of the labelling '" +
                                  escape_for_message(st().applied_labelling.c_str()) +
                                  "', which cannot rewrite it (useMetabolicIsotope on the "
                                  "modification uses its formula as written)");
  }
  return LabelFormula(formula, useAsWritten);
}

// The narrow name of the labelling definition the process applied.
namespace chemistry_state::process {
std::string applied_labelling;
}
