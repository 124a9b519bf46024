// The amino-acid table build (InitAminoAcids), the accessors of the mass-calculation side and
// the two recomputations of the per-letter arrays.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "chemconfig/config_document.h"
#include "chemconfig/config_loader.h"
#include "chemconfig/config_messages.h"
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

const char kListTag[] = "CChemConfig";

const char kSymbols[] = "ABCDEFGHIKLMNPQRSTVWXYZ";
constexpr char kSymbolSources[] = "ADCDEFGHIKLMNPQRSTVWLYE";

// Whether every letter of a is in b.
constexpr bool letters_within(const char* a, const char* b) {
  for (; *a != '\0'; ++a) {
    const char* p = b;
    while (*p != '\0' && *p != *a) ++p;
    if (*p == '\0') return false;
  }
  return true;
}
static_assert(letters_within(kSymbolSources, kWeighedResidueLetters) &&
                  letters_within(kWeighedResidueLetters, kSymbolSources),
              "kWeighedResidueLetters names the letters of kSymbolSources");
const char kSymbolsNoBZ[] = "ACDEFGHIKLMNPQRSTVWXY";
const char kSymbolSourcesNoBZ[] = "ACDEFGHIKLMNPQRSTVWLY";
const char kSymbolsNoIKX[] = "ACDEFGHLMNPQRSTVWY";

char* new_list(const char* initial) {
  char* list = static_cast<char*>(checked_calloc(kResidueListSize, kListTag));
  if (initial != nullptr) std::memcpy(list, initial, std::strlen(initial) + 1);
  return list;
}

// The accessors' table; a load whose build never made one gives a document error here rather
// than a lookup through null.
AminoAcid* ready_table() {
  if (!st().aaTableReady) ensure_aa_table();
  if (st().aaTableRef == nullptr) {
    throw ConfigDocumentError(E_POINTER, "the amino-acid table was never built");
  }
  return st().aaTableRef;
}

}  // namespace

std::optional<ResidueProblem> residue_element_problem(int index, const CXmlElement& element) {
  if (element.empty()) throw ConfigDocumentError(E_POINTER, "an aa item is not an element");
  CXmlAttributeMap attributes = element.attributes();
  std::wstring symbol;
  ResidueProblem problem;
  problem.index = index;
  problem.place = "Amino acid " + std::to_string(index + 1);
  if (!getStringAttribute(attributes, known_attribute::kSymbol, &symbol)) {
    // Without a letter the element names no record; the file must be mended.
    problem.problem = "has no symbol";
    return problem;
  }
  // The letter is the first character of the symbol, so that one is what must be 7-bit: the
  // low 8 bits getCharAttribute keeps would make U+0141 read as 'A' and U+0100 as record 0.
  if (!symbol.empty() && static_cast<uint32_t>(symbol[0]) >= kAminoAcidCount) {
    problem.symbol = narrow_text(symbol);
    problem.place += " (" + escape_for_message(problem.symbol.c_str()) + ")";
    problem.problem = "has a symbol that is not a 7-bit character";
    problem.not_7_bit = true;
    return problem;
  }
  return std::nullopt;
}

namespace {

// New residue lists with their initial texts (an earlier build's stay reachable: a caller may
// still hold them). Returns whether the CNBr residue 'o' is active, as AddCnbrResidue says.
bool start_residue_lists() {
  chemistry_state::ChemistryState& s = st();
  keep_replaced_text(s.aaSymbols);
  keep_replaced_text(s.aaSymbolSources);
  keep_replaced_text(s.aaSymbolsNoBZ);
  keep_replaced_text(s.aaSymbolSourcesNoBZ);
  keep_replaced_text(s.aaSymbolsNoIKX);
  s.aaSymbols = new_list(kSymbols);
  s.aaSymbolSources = new_list(kSymbolSources);
  s.aaSymbolsNoBZ = new_list(kSymbolsNoBZ);
  s.aaSymbolSourcesNoBZ = new_list(kSymbolSourcesNoBZ);
  s.aaSymbolsNoIKX = new_list(nullptr);
  const bool cnbr_active = AddCnbrResidue(false);
  std::memcpy(s.aaSymbolsNoIKX, kSymbolsNoIKX, sizeof kSymbolsNoIKX);
  return cnbr_active;
}

// The aa element at index i of the section into the record of its letter; 'o' only when the
// CNBr residue is active.
void define_residue(int i, const CXmlElement& element, bool cnbr_active) {
  const std::optional<ResidueProblem> problem = residue_element_problem(i, element);
  if (problem) reject_section("aminoAcids", problem->place, problem->problem);
  CXmlAttributeMap attributes = element.attributes();
  char c = '\0';
  getCharAttribute(attributes, known_attribute::kSymbol, &c);
  if (!cnbr_active && c == cnbrResidue) return;

  AminoAcid* record = &st().aaTable[static_cast<unsigned char>(c)];
  record->symbol = c;
  keep_replaced_text(record->id);
  getAllocatedStringAttribute(attributes, known_attribute::kId, &record->id);
  DefineAminoAcid(record, element, nullptr);
}

// The user residue 'u' with the setting's own text as its formula, in all five lists.
void add_user_residue(const char* user_aa) {
  chemistry_state::ChemistryState& s = st();
  AminoAcid* record = &s.aaTable[static_cast<unsigned char>('u')];
  keep_replaced_text(record->id);
  keep_replaced_text(record->formula);
  record->id = const_cast<char*>("UserAA");
  record->symbol = 'u';
  record->formula = const_cast<char*>(user_aa);
  note_user_residue_text(user_aa);
  append_residue_letter(s.aaSymbolsNoBZ, "aaSymbolsNoBZ", 'u');
  append_residue_letter(s.aaSymbolSourcesNoBZ, "aaSymbolSourcesNoBZ", 'u');
  append_residue_letter(s.aaSymbolsNoIKX, "aaSymbolsNoIKX", 'u');
  append_residue_letter(s.aaSymbols, "aaSymbols", 'u');
  append_residue_letter(s.aaSymbolSources, "aaSymbolSources", 'u');
}

}  // namespace

int InitAminoAcids() {
  chemistry_state::ChemistryState& s = st();
  // Built once: a second call would leave the accessors on the first table.
  if (s.aaTableBuilt) return 0;
  const bool cnbr_active = start_residue_lists();

  s.aminoAcidsElement = s.configDocument.getElementsByTagName(L"aminoAcids").item(0).asElement();
  if (s.aminoAcidsElement.empty()) {
    throw ConfigDocumentError(E_POINTER, "the configuration has no <aminoAcids> element");
  }
  CXmlNodeList residues = s.aminoAcidsElement.getElementsByTagName(L"aa");
  const int n = residues.length();

  keep_replaced_text(s.aaTable);
  s.aaTable = static_cast<AminoAcid*>(checked_calloc(
      static_cast<int>(kAminoAcidCount * sizeof(AminoAcid)), "Function: InitAminoAcids"));
  for (int i = 0; i < n; ++i) define_residue(i, residues.item(i).asElement(), cnbr_active);

  const char* user_aa = get_user_aa();
  if (user_aa != nullptr && user_aa[0] != '\0') add_user_residue(user_aa);

  UpdateAminoAcidValues();
  s.aaTableBuilt = true;
  return 0;
}

int GetAminoAcidTable(AminoAcid** table) {
  if (!st().config_loaded) InitAminoAcids();
  *table = st().aaTable;
  return 0;
}

void ensure_aa_table() {
  if (st().aaTableReady) return;
  // A residue asked for before anything else loads the configuration first, as a formula mass
  // does; the build inside the load makes the accessors ready.
  if (!st().config_loaded) load_configuration(nullptr, 0, nullptr, 0, nullptr, 0);
  if (st().aaTableReady) return;
  st().aaTableReady = true;
  GetAminoAcidTable(&st().aaTableRef);
}

const char* get_aa_composition(char c) {
  AminoAcid* table = ready_table();
  const char* formula = table[residue_index(c)].formula;
  if (formula == nullptr) report_missing_composition(c);
  return formula;
}

int get_aa_pk_values(char c, double* pkCterm, double* pkNterm, double* pkAside,
                     double* pkBside) {
  AminoAcid* table = ready_table();
  const int index = residue_index(c);
  if (c == 'u') {
    *pkCterm = *pkNterm = *pkAside = *pkBside = kNoPkValue;
  } else {
    *pkCterm = table[index].pkCterm;
    *pkNterm = table[index].pkNterm;
    *pkAside = table[index].pkAside;
    *pkBside = table[index].pkBside;
  }
  return 0;
}

void report_missing_composition(char letter) {
  const char text[2] = {letter, '\0'};
  fatal_error(format_error_message(
      "\nThere is no ElementalComposition entry in the file msparams_ptx/pxconfig.xml for the "
      "amino acid %s.\n<P>Please notify the server administrator about this error message. ",
      escape_for_message(text).c_str()));
}

namespace {

// The walk both recomputations share: every letter of aaSymbols with its source letter.
void update_values(bool with_pk_values) {
  chemistry_state::ChemistryState& state = st();
  for (size_t i = 0; state.aaSymbols != nullptr && i < std::strlen(state.aaSymbols); ++i) {
    const int s = residue_index(state.aaSymbols[i]);
    const char r = state.aaSymbolSources[i];
    state.aaMass[s] = formula_average_mass(get_aa_composition(r));
    if (with_pk_values) {
      get_aa_pk_values(r, &state.aaPkCterm[s], &state.aaPkNterm[s], &state.aaPkAside[s],
                       &state.aaPkBside[s]);
    }
  }
}

}  // namespace

void UpdateAminoAcidValues() { update_values(true); }

int UpdateAminoAcidMasses() {
  update_values(false);
  return 0;
}

// The accessors' table reference of the process, and whether InitAminoAcids has completed.
namespace chemistry_state::process {
AminoAcid* aaTableRef = nullptr;
bool aaTableReady = false;
bool aaTableBuilt = false;
}  // namespace chemistry_state::process
