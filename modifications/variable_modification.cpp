// Variable modifications: a modified residue under a symbol of its own for each residue site,
// and the masses of the terminal groups carrying a terminal modification.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>

#include "chemconfig/config_document.h"
#include "chemconfig/known_attributes.h"
#include "chemistry/plan_recorder.h"
#include "chemistry/state.h"
#include "common/fatal_error.h"
#include "common/text_conversion.h"
#include "formula/formula.h"
#include "modifications/modification_messages.h"
#include "modifications/modification_setup.h"
#include "modifications/modifications.h"
#include "modifications/site_reader.h"
#include "residues/amino_acids.h"
#include "residues/definitions.h"
#include "residues/residue_letters.h"

using chemistry_state::st;

double variableNTermMass = 0.0;
double variableCTermMass = 0.0;

namespace {

// Bytes of the base-formula copy: at most 127 characters.
constexpr size_t kBaseFormulaSize = 128;

// The tags of a modified residue's texts, as the out-of-memory message has always named them:
// its id is a residue definition's, its chains are copied from the table build's base residue,
// and its formula belongs to the modification setup.
const char kIdTag[] = "DefineAminoAcid";
const char kChainTag[] = "InitAminoAcids";
const char kFormulaTag[] = "InitializeModifications";

// The symbol of the next modified form of base, by the number of forms made already; '\0'
// when the site is skipped (four forms made, or the lower-case record already defined).
char next_variant_symbol(AminoAcid* base, char aa) {
  switch (base->variantCount) {
    case 0: {
      const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(aa)));
      base->variantCount = 1;
      return st().aaTable[residue_index(lower)].symbol != '\0' ? '\0' : lower;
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
  if (st().aminoAcidsElement.empty()) {
    throw ConfigDocumentError(E_POINTER, "no <aminoAcids> element to find a residue in");
  }
  const wchar_t wanted[2] = {static_cast<wchar_t>(static_cast<unsigned char>(letter)), L'\0'};
  CXmlElement residue = st().aminoAcidsElement.findChildByAttribute(L"aa", L"symbol", wanted);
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
  if (forms_keep_fixed_changes(aa)) {
    const char* current = st().aaTable[residue_index(aa)].formula;
    if (current == nullptr) report_missing_composition(aa);
    formula = current;
  } else {
    std::wstring configured;
    if (!getStringAttribute(configured_residue(aa).attributes(), known_attribute::kFormula,
                            &configured)) {
      report_missing_composition(aa);
    }
    formula = narrow_text(configured);
  }
  if (formula.size() >= kBaseFormulaSize) {
    reject_formula("The base formula", formula.c_str(), kBaseFormulaSize - 1);
  }
  return formula;
}

// The setup appends every modified residue to the residue lists, which hold 31 letters: a
// modified residue past their room is refused here, where its modification is known. used
// modified residues are defined already; the room never passes newSymbols' own.
void check_room_for_modified_residue(const wchar_t* name, char symbol, size_t used) {
  size_t taken = 0;
  for (const char* list :
       {st().aaSymbols, st().aaSymbolSources, st().aaSymbolsNoBZ, st().aaSymbolSourcesNoBZ}) {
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

// A site on any residue ("*") at a terminus sets that terminal mass; any other term does
// nothing.
void set_terminal_mass(const wchar_t* name, const CSiteReader& reader,
                       const ModificationSite& site, FormulaMassFunction mass, int application) {
  const bool c = site.term == 'c' || site.term == '$';
  const bool n = site.term == 'n' || site.term == '^';
  if (!c && !n) return;
  const char* group = combine_formulas(c ? "O H" : "H", reader.labelled(site));
  ptx::PlanRecorder* recorder = ptx::plan_recorder();
  const std::string formula = recorder != nullptr ? group : "";
  const double value = mass(group);
  (c ? st().variableCTermMass : st().variableNTermMass) = value;
  if (recorder != nullptr) {
    ptx::TerminalMass terminal;
    terminal.modification = narrow_name(name);
    terminal.application = application;
    terminal.site = site.index;
    terminal.terminus = c ? 'c' : 'n';
    terminal.formula = formula;
    terminal.mass = value;
    recorder->plan.terminal_masses.push_back(terminal);
  }
}

// Writes the modified residue record: the site's id (the referenced definition's, or the
// modification's), chains and pK values where the site gives them, the base's otherwise. The
// base's values are read before the record is written, as it may be the same record.
void write_modified_record(const wchar_t* name, const ModificationSite& site,
                           const AminoAcid& base, char symbol, const std::string& formula) {
  char* id = nullptr;
  if (!site.reference.empty()) {
    getAllocatedStringAttribute(site.reference.attributes(), known_attribute::kId, &id);
  } else {
    id = checked_strdup(narrow_name(name).c_str(), kIdTag);
  }
  char* a_chain = nullptr;
  char* b_chain = nullptr;
  if (!getAllocatedStringAttribute(site.source, known_attribute::kAChain, &a_chain)) {
    a_chain = copy_or_null(base.AChain, kChainTag);
  }
  if (!getAllocatedStringAttribute(site.source, known_attribute::kBChain, &b_chain)) {
    b_chain = copy_or_null(base.BChain, kChainTag);
  }
  const double pk[4] = {site.pk[0].value_or(base.pkCterm), site.pk[1].value_or(base.pkNterm),
                        site.pk[2].value_or(base.pkAside), site.pk[3].value_or(base.pkBside)};

  AminoAcid* record = &st().aaTable[residue_index(symbol)];
  keep_replaced_text(record->id);
  keep_replaced_text(record->AChain);
  keep_replaced_text(record->BChain);
  record->id = id;
  record->symbol = symbol;
  replace_record_formula(record, formula.c_str(), kFormulaTag);
  record->AChain = a_chain;
  record->BChain = b_chain;
  record->pkCterm = pk[0];
  record->pkNterm = pk[1];
  record->pkAside = pk[2];
  record->pkBside = pk[3];
}

// A residue site: the next modified form of its residue, under a new symbol appended to
// newSymbols, or nothing when the residue has no symbol left.
void define_modified_residue(const wchar_t* name, const CSiteReader& reader,
                             const ModificationSite& site, char* newSymbols, int application) {
  const AminoAcid& base = st().aaTable[residue_index(site.aa)];
  const int forms_before = base.variantCount;
  const char symbol = next_variant_symbol(&st().aaTable[residue_index(site.aa)], site.aa);
  ptx::PlanRecorder* recorder = ptx::plan_recorder();
  ptx::Variant variant;
  if (recorder != nullptr) {
    variant.letter = symbol;
    variant.application = application;
    variant.form = forms_before;
    variant.residue = site.aa;
    variant.modification = narrow_name(name);
    variant.defined_by = variant.modification;
    if (!site.reference.empty()) {
      std::wstring id;
      if (getStringAttribute(site.reference.attributes(), known_attribute::kId, &id)) {
        variant.defined_by = narrow_name(id.c_str());
      }
    }
    variant.site = site.index;
    variant.fixed_reaches = forms_keep_fixed_changes(site.aa);
  }
  if (symbol == '\0') {
    if (recorder != nullptr) recorder->plan.variants.push_back(variant);  // no letter left
    return;
  }
  const size_t used = std::strlen(newSymbols);
  check_room_for_modified_residue(name, symbol, used);
  newSymbols[used] = symbol;
  newSymbols[used + 1] = '\0';
  // What can fail comes first, so that a document error leaves nothing allocated behind.
  const std::string base_text = base_formula(site.aa);
  const char* added = reader.labelled(site);
  if (recorder != nullptr) {
    variant.base = base_text;
    variant.added = added != nullptr ? added : "";
  }
  const std::string combined = combine_formulas(base_text.c_str(), added);
  write_modified_record(name, site, base, symbol, combined);
  if (recorder != nullptr) {
    variant.formula = combined;
    recorder->plan.variants.push_back(variant);
  }
}

}  // namespace

bool forms_keep_fixed_changes(char residue) {
  return residue != '\0' && st().silacLabelling && std::strchr(st().siteResidues, residue) != nullptr;
}

int DefineVariableModification(const wchar_t* name, const CXmlElement& definition,
                               char* newSymbols) {
  if (definition.empty()) throw ConfigDocumentError(E_POINTER, "an empty modification");
  CSiteReader reader(name, definition, true);
  const FormulaMassFunction mass = get_mass_function();
  int count = 0;
  const int n = reader.count();
  ptx::PlanRecorder* recorder = ptx::plan_recorder();
  int application = -1;
  if (recorder != nullptr) {
    application = recorder->begin_application(narrow_name(name), true);
    ptx::Application& recorded = recorder->plan.applied[static_cast<size_t>(application)];
    recorded.labelling = HasIsotopeAttribute(definition);
    recorded.sites = n;
  }
  for (int i = 0; i < n; ++i) {
    const ModificationSite site = reader.read(i);
    if (site.aa == '*') {
      set_terminal_mass(name, reader, site, mass, application);
      continue;
    }
    if (site.aa == '\0') {
      reject_modification(name, "site " + std::to_string(i + 1) +
                                    " names no residue (aa) and is not a terminal site");
    }
    ++count;  // skipped sites count too
    define_modified_residue(name, reader, site, newSymbols, application);
  }
  return count;
}
