// The chemistry as a value: reading a configuration, building a chemistry over a state of its
// own with the process build's own steps, and the findings of both.
#include <cerrno>
#include <cstring>
#include <mutex>
// g++ 12 with the sanitizers at -O2 warns that std::regex's own automaton may use a
// std::function uninitialized (a false report inside <regex>).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#include <string>
#include <utility>
#include <vector>

#include "chemconfig/build_sequence.h"
#include "chemconfig/config_document.h"
#include "chemistry/chemistry.h"
#include "chemistry/chemistry_data.h"
#include "chemistry/configuration_data.h"
#include "chemistry/plan_notes.h"
#include "chemistry/plan_recorder.h"
#include "chemistry/state.h"
#include "chemistry/state_storage.h"
#include "formula/symbol_index.h"
#include "peptide/chemistry.h"

namespace ptx {

namespace {

using chemistry_state::BuildStop;
using chemistry_state::ChemistryScope;
using chemistry_state::StateStorage;

// Keeps errno as the caller had it, and starts the build with none: a value build's messages
// carry a system error line only for what the build itself met.
class CErrnoReset {
 public:
  CErrnoReset() : saved_(errno) { errno = 0; }
  ~CErrnoReset() { errno = saved_; }
  CErrnoReset(const CErrnoReset&) = delete;
  CErrnoReset& operator=(const CErrnoReset&) = delete;

 private:
  int saved_;
};

// The findings a stop can be, by the library's own message: its code, its section, whether a
// selection can avoid it, and where the place is written in the message.
struct StopRule {
  const char* pattern;  // a regular expression over the plain message
  const char* code;
  const char* section;
  bool every_selection;
  int index_group;  // the group holding the place (from 1), 0 for none
  int id_group;     // the group holding the symbol or id, 0 for none
};

const StopRule kStopRules[] = {
    {"Failed to open ", code::kUnreadable, "", true, 0, 0},
    {"Failed to create xml dom object", code::kUnreadable, "", true, 0, 0},
    {"^ERROR: Element ([0-9]+)(?: \\(([^)]*)\\))? of the <elements> section .* has no symbol",
     code::kElementNoSymbol, "elements", true, 1, 2},
    {"^ERROR: Elements ([0-9]+) and [0-9]+ of the <elements> section .* have the same symbol "
     "\\((.*)\\)",
     code::kElementSymbolTwice, "elements", true, 1, 2},
    {"^ERROR: Element ([0-9]+)(?: \\(([^)]*)\\))? of the <elements> section .* has no isotope",
     code::kElementNoIsotope, "elements", true, 1, 2},
    {"^ERROR: Isotope [0-9]+ of element ([0-9]+) \\(([^)]*)\\) of the <elements> section .* has "
     "no mass",
     code::kIsotopeNoMass, "elements", true, 1, 2},
    {"^ERROR: Isotope [0-9]+ of element ([0-9]+) \\(([^)]*)\\) of the <elements> section .* has "
     "an invalid mass",
     code::kIsotopeBadMass, "elements", true, 1, 2},
    {"^ERROR: Isotope [0-9]+ of element ([0-9]+) \\(([^)]*)\\) of the <elements> section .* has "
     "an invalid abundance",
     code::kIsotopeBadAbundance, "elements", true, 1, 2},
    {"^ERROR: Amino acid ([0-9]+)(?: \\((.*)\\))? of the <aminoAcids> section .* has no symbol",
     code::kResidueNoSymbol, "aminoAcids", true, 1, 2},
    {"^ERROR: Amino acid ([0-9]+)(?: \\((.*)\\))? of the <aminoAcids> section .* not a 7-bit",
     code::kResidueSymbolNot7Bit, "aminoAcids", true, 1, 2},
    {"There is no ElementalComposition entry .* for the amino acid (.)\\. ",
     code::kResidueNoComposition, "aminoAcids", true, 0, 1},
    {"^ERROR: The residue list .* is full", code::kResidueListFull, "aminoAcids", true, 0, 0},
    {"^ERROR: The residue letter '(.*)' \\(character code", code::kResidueLetterNot7Bit, "", true, 0,
     1},
    {"^The element: (.*) is not defined in the file", code::kFormulaUndefinedElement, "", true, 0,
     1},
    {"^The (count|sum of the counts) of the element", code::kFormulaCountRange, "", true, 0, 0},
    {"^The count of the element .* in the sum of the formulas", code::kFormulaCountRange, "", true,
     0, 0},
    {"is longer than [0-9]+ characters", code::kFormulaTooLong, "", false, 0, 0},
    {"^Error: Modification '(.*)' is not defined in pxconfig", code::kModificationUndefined,
     "modifications", false, 0, 1},
    {"^Modification (.*) is not defined in pxconfig\\.xml", code::kModificationUndefined,
     "modifications", false, 0, 1},
    {"^ERROR: The modification '(.*)' cannot be applied", code::kModificationRefused,
     "modifications", false, 0, 1},
    {"^ERROR: Site [0-9]+ of the modification '(.*)' names the residue",
     code::kResidueLetterNot7Bit, "modifications", false, 0, 1},
    {"^ERROR: The SILAC modification '(.*)' names more than", code::kModificationRefused,
     "modifications", false, 0, 1},
    {"^Memory allocation \\(malloc\\) failure", code::kOutOfMemory, "", true, 0, 0},
};

// The rules, compiled once (each regex is read-only afterwards).
const std::vector<std::pair<std::regex, const StopRule*>>& stop_rules() {
  static const auto* const rules = [] {
    auto* compiled = new std::vector<std::pair<std::regex, const StopRule*>>;
    for (const StopRule& rule : kStopRules) {
      compiled->emplace_back(std::regex(rule.pattern, std::regex::ECMAScript), &rule);
    }
    return compiled;
  }();
  return *rules;
}

}  // namespace

Diagnostic stop_diagnostic(const std::string& text, const std::string& output) {
  Diagnostic d;
  d.severity = Severity::kFatal;
  d.code = code::kBuildStopped;
  d.parts_message = text;
  d.output_before = output;
  d.message = plain_message(text.c_str());
  // One line: the message's lines joined.
  for (char& c : d.message) {
    if (c == '\n') c = ' ';
  }
  for (const auto& [pattern, rule] : stop_rules()) {
    std::smatch match;
    if (!std::regex_search(d.message, match, pattern)) continue;
    d.code = rule->code;
    d.place.section = rule->section;
    d.every_selection = rule->every_selection;
    if (rule->index_group != 0 && match[rule->index_group].matched) {
      d.place.index = std::stoi(match[rule->index_group].str()) - 1;
    }
    if (rule->id_group != 0 && match[rule->id_group].matched) {
      d.place.id = match[rule->id_group].str();
    }
    break;
  }
  return d;
}

Diagnostic document_diagnostic(const ConfigDocumentError& error, bool every_selection) {
  Diagnostic d;
  d.severity = Severity::kDocumentError;
  d.code = code::kDocumentError;
  d.status = error.status();
  d.message = error.description();
  d.every_selection = every_selection;
  return d;
}

// ---- Configuration ------------------------------------------------------------------------------

namespace {

ConfigurationResult read_document(const std::string& name, const std::string* text) {
  ConfigurationResult result;
  auto data = std::make_shared<ConfigurationData>();
  data->name = name;
  StateStorage storage;
  storage.params_dir_ = storage.keep(name);
  const CErrnoReset errno_reset;
  try {
    const ChemistryScope scope(storage.state());
    load_configuration_document(&data->document, text);
    data->elements = data->document.getElementsByTagName(L"elements").item(0).asElement();
    data->amino_acids = data->document.getElementsByTagName(L"aminoAcids").item(0).asElement();
    data->modifications =
        data->document.getElementsByTagName(L"modifications").item(0).asElement();
    if (!data->modifications.empty()) {
      data->modification_index = CXmlChildIndex(data->modifications, L"mod", L"id");
    }
  } catch (const BuildStop& stop) {
    Diagnostic d = stop_diagnostic(stop.text, storage.build().output);
    d.code = code::kUnreadable;
    result.diagnostics.push_back(std::move(d));
    return result;
  } catch (const ConfigDocumentError& error) {
    result.diagnostics.push_back(document_diagnostic(error, true));
    return result;
  }
  result.configuration = std::make_shared<Configuration>(std::move(data));
  return result;
}

}  // namespace

ConfigurationResult read_configuration(const std::string& params_dir) {
  return read_document(params_dir, nullptr);
}

ConfigurationResult parse_configuration(const std::string& text, const std::string& name) {
  return read_document(name, &text);
}

struct ConfigurationFindings {
  std::once_flag once;
  std::vector<Diagnostic> diagnostics;
};

Configuration::Configuration(std::shared_ptr<const ConfigurationData> data)
    : data_(std::move(data)), findings_(std::make_shared<ConfigurationFindings>()) {}

const std::string& Configuration::name() const { return data_->name; }

const std::vector<Diagnostic>& Configuration::diagnostics() const {
  std::call_once(findings_->once, [this] {
    // What stops the build of the empty selection with the default settings, when it holds
    // for every selection.
    const Plan plan = plan_selection(*this, Selection());
    for (const Diagnostic& d : plan.findings) {
      if (d.severity != Severity::kWarning && d.every_selection) {
        findings_->diagnostics.push_back(d);
      }
    }
  });
  return findings_->diagnostics;
}

// ---- Building ---------------------------------------------------------------------------------

namespace {

// The storage of a build over configuration with selection's settings, before any step.
std::unique_ptr<StateStorage> new_storage(const ConfigurationData& configuration,
                                          const Selection& selection) {
  auto storage = std::make_unique<StateStorage>();
  StateStorage& s = *storage;
  s.configDocument_ = configuration.document;
  s.config_loaded_ = 1;
  s.params_dir_ = s.keep(configuration.name);
  s.hydrogen_symbol_ = "H";
  s.lowercase_hydrogen_ = selection.lowercase_hydrogen ? 1 : 0;
  s.program_id_ = selection.program ? s.keep(*selection.program) : nullptr;
  s.user_aa_ = s.keep(selection.user_aa);
  s.enzyme_ = s.keep(selection.enzyme);
  s.cys_mod_ = s.keep(selection.cys_mod);
  s.search_mode_ = s.keep(selection.mode);
  s.n_term_name_ = s.keep(selection.n_term_name);
  s.n_term_formula_ = s.keep(selection.n_term_formula);
  s.c_term_name_ = s.keep(selection.c_term_name);
  s.c_term_formula_ = s.keep(selection.c_term_formula);
  s.index = configuration.modification_index;
  s.modification_index_ = &s.index;
  s.fixed_names = selection.fixed;
  s.variable_names = selection.variable;
  for (const std::string& name : s.fixed_names) s.fixed_pointers.push_back(name.c_str());
  for (const std::string& name : s.variable_names) s.variable_pointers.push_back(name.c_str());
  return storage;
}

// The plan's summary of what the build left in the state.
void finish_plan(const chemistry_state::ChemistryState& state, Plan* plan) {
  plan->cys_mod = state.cys_mod != nullptr ? state.cys_mod : "";
  plan->n_term_name = state.n_term_name != nullptr ? state.n_term_name : "";
  plan->n_term_formula = state.n_term_formula != nullptr ? state.n_term_formula : "";
  plan->c_term_name = state.c_term_name != nullptr ? state.c_term_name : "";
  plan->c_term_formula = state.c_term_formula != nullptr ? state.c_term_formula : "";
  std::string letters = state.aaSymbols != nullptr ? state.aaSymbols : "";
  for (const char* p = state.aaSymbolsNoBZ; p != nullptr && *p != '\0'; ++p) {
    if (letters.find(*p) == std::string::npos) letters += *p;
  }
  plan->letters = letters;
  for (Variant& variant : plan->variants) {
    for (const FormulaChange& change : plan->changes) {
      if (change.terminus == '\0' && change.residue == variant.residue) variant.residue_fixed = true;
    }
  }
}

struct BuildOutcome {
  std::unique_ptr<StateStorage> storage;
  Plan plan;
  bool stopped = false;
};

// Runs the process build's sequence over a state of its own.
BuildOutcome run_build(const ConfigurationData& configuration, const Selection& selection) {
  BuildOutcome outcome;
  outcome.storage = new_storage(configuration, selection);
  StateStorage& storage = *outcome.storage;
  PlanRecorder recorder;
  recorder.plan.selection = selection;
  storage.build().recorder = &recorder;
  {
    const CErrnoReset errno_reset;
    const ChemistryScope scope(storage.state());
    try {
      run_build_sequence(storage.fixed_pointers.data(),
                         static_cast<int>(storage.fixed_pointers.size()),
                         storage.variable_pointers.data(),
                         static_cast<int>(storage.variable_pointers.size()));
      finish_plan(storage.state(), &recorder.plan);
    } catch (const BuildStop& stop) {
      recorder.plan.findings.push_back(stop_diagnostic(stop.text, storage.build().output));
      outcome.stopped = true;
    } catch (const ConfigDocumentError& error) {
      // A document error of the residue table holds for every selection; one of the setup
      // for the selections that apply the definition at fault.
      recorder.plan.findings.push_back(document_diagnostic(error, !storage.aaTableBuilt_));
      outcome.stopped = true;
    }
  }
  storage.build().recorder = nullptr;
  add_plan_notes(configuration, &recorder.plan);
  outcome.plan = std::move(recorder.plan);
  return outcome;
}

// Takes the per-letter tables of a built state and freezes it for reading.
void take_tables(ChemistryData* data) {
  StateStorage& storage = *data->storage;
  {
    const CErrnoReset errno_reset;
    const ChemistryScope scope(storage.state());
    try {
      formula_index::current_symbol_index();  // built now, read by every thread later
      take_peptide_snapshot(&data->peptide);
    } catch (const BuildStop& stop) {
      data->peptide_error = plain_message(stop.text.c_str());
      for (char& c : data->peptide_error) {
        if (c == '\n') c = ' ';
      }
    }
  }
  storage.state().build = nullptr;  // frozen: nothing reads or writes its bookkeeping now
}

}  // namespace

bool Plan::ok() const {
  for (const Diagnostic& d : findings) {
    if (d.severity != Severity::kWarning) return false;
  }
  return true;
}

Plan plan_selection(const Configuration& configuration, const Selection& selection) {
  return run_build(configuration.data(), selection).plan;
}

ChemistryResult build_chemistry(const Configuration& configuration, const Selection& selection) {
  ChemistryResult result;
  BuildOutcome outcome = run_build(configuration.data(), selection);
  result.plan = outcome.plan;
  result.diagnostics = outcome.plan.findings;
  if (outcome.stopped) return result;
  auto data = std::make_unique<ChemistryData>();
  data->configuration = configuration.shared_data();
  data->storage = std::move(outcome.storage);
  data->plan = std::move(outcome.plan);
  take_tables(data.get());
  result.chemistry = std::make_shared<const Chemistry>(std::move(data));
  return result;
}

// ---- Chemistry ----------------------------------------------------------------------------------

Chemistry::Chemistry(std::unique_ptr<ChemistryData> data) : data_(std::move(data)) {}
Chemistry::~Chemistry() = default;

const Plan& Chemistry::plan() const { return data_->plan; }
const Selection& Chemistry::selection() const { return data_->plan.selection; }

int Chemistry::element_count() const { return data_->state().formula_elements.count; }

const char* Chemistry::element_symbol(int i) const {
  const FormulaElementList& list = data_->state().formula_elements;
  return i >= 0 && i < list.count ? list.symbols[i] : nullptr;
}

double Chemistry::element_monoisotopic_mass(int i) const {
  const FormulaElementList& list = data_->state().formula_elements;
  return i >= 0 && i < list.count ? list.monoisotopic_mass[i] : 0.0;
}

double Chemistry::element_average_mass(int i) const {
  const FormulaElementList& list = data_->state().formula_elements;
  return i >= 0 && i < list.count ? list.average_mass[i] : 0.0;
}

const char* Chemistry::residue_formula(char letter) const {
  const unsigned char code = static_cast<unsigned char>(letter);
  const AminoAcid* table = data_->state().aaTable;
  return table != nullptr && code < kAminoAcidCount ? table[code].formula : nullptr;
}

const char* Chemistry::residue_id(char letter) const {
  const unsigned char code = static_cast<unsigned char>(letter);
  const AminoAcid* table = data_->state().aaTable;
  return table != nullptr && code < kAminoAcidCount ? table[code].id : nullptr;
}

namespace {
std::string text_or_empty(const char* text) { return text != nullptr ? text : ""; }
}  // namespace

std::string Chemistry::symbols() const { return text_or_empty(data_->state().aaSymbols); }
std::string Chemistry::symbols_no_bz() const {
  return text_or_empty(data_->state().aaSymbolsNoBZ);
}
std::string Chemistry::n_term_formula() const {
  return text_or_empty(data_->state().n_term_formula);
}
std::string Chemistry::c_term_formula() const {
  return text_or_empty(data_->state().c_term_formula);
}
double Chemistry::variable_n_term_mass() const { return data_->state().variableNTermMass; }
double Chemistry::variable_c_term_mass() const { return data_->state().variableCTermMass; }

// ---- Formulas over a chemistry --------------------------------------------------------------

FormulaMass formula_mass(const Chemistry& chemistry, const char* formula) {
  FormulaMass result;
  if (formula == nullptr) formula = "";
  const ChemistryReading reading(chemistry);
  const FormulaElementList& list = chemistry_state::st().formula_elements;
  const FormulaReading mono = formula_read_mass(formula, list.monoisotopic_mass);
  if (mono.undefined_length != 0) {
    result.offset = mono.undefined;
    result.message = "the element table lacks '" + std::string(formula + mono.undefined,
                                                             mono.undefined_length) + "'";
    return result;
  }
  if (mono.out_of_range) {
    result.message = "a count is outside the range of a 32-bit count";
    return result;
  }
  if (mono.length != std::strlen(formula)) {
    result.offset = mono.length;
    result.message = "the formula is read only up to offset " + std::to_string(mono.length);
    return result;
  }
  result.ok = true;
  result.mono = mono.mass;
  result.average = formula_read_mass(formula, list.average_mass).mass;
  return result;
}

std::vector<int> multiplier_list(const Chemistry& chemistry, const char* formula,
                                 std::string* error) {
  const FormulaMass weighed = formula_mass(chemistry, formula);
  if (!weighed.ok) {
    if (error != nullptr) *error = weighed.message;
    return {};
  }
  const ChemistryReading reading(chemistry);
  const int count = chemistry_state::st().formula_elements.count;
  std::vector<int> counts(static_cast<size_t>(count > 0 ? count : 0), 0);
  int* list = formula_to_multiplier_list(formula);
  if (list != nullptr) {
    std::memcpy(counts.data(), list, sizeof(int) * counts.size());
    checked_free(list, "formula_to_multiplier_list");
  }
  return counts;
}

}  // namespace ptx
