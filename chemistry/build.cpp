// The chemistry as a value: reading a configuration, building a chemistry over a state of its
// own with the process build's own steps, and the findings of both.
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "chemconfig/build_sequence.h"
#include "chemconfig/config_document.h"
#include "chemconfig/element_reader.h"
#include "chemistry/chemistry.h"
#include "chemistry/chemistry_data.h"
#include "chemistry/configuration_data.h"
#include "chemistry/plan_notes.h"
#include "chemistry/plan_recorder.h"
#include "chemistry/state.h"
#include "chemistry/state_storage.h"
#include "formula/read_masses.h"
#include "formula/symbol_index.h"
#include "modifications/modification_setup.h"
#include "peptide/chemistry.h"
#include "residues/definitions.h"

namespace ptx {

namespace {

using chemistry_state::BuildStop;
using chemistry_state::ChemistryScope;
using chemistry_state::StateStorage;

// Keeps errno as the caller had it, and starts the build with none: a value build's messages
// carry a system error line only for what the build itself met.
class CErrnoReset {
 public:
  // Zeroing errno after the save is what makes any nonzero value seen later belong to the guarded
  // block; the destructor then puts the caller's value back on normal exit and on an exception
  // alike.
  CErrnoReset() : saved_(errno) { errno = 0; }
  ~CErrnoReset() { errno = saved_; }
  // A copy would restore errno a second time, at the moment the copy dies, so copying is ruled
  // out.
  CErrnoReset(const CErrnoReset&) = delete;
  CErrnoReset& operator=(const CErrnoReset&) = delete;

 private:
  int saved_;
};

// The findings a stop can be, by the library's own message (plain text, one line): the words
// that mark it, its code, its section and whether a selection can avoid it. The place is read
// from the message where the message names it: "Element 3 (C)", "Amino acid 2 (X)", the
// modification's name in quotes.
struct StopRule {
  const char* start;  // the message starts with this ("" for anywhere)
  const char* words;  // and holds these
  const char* code;
  const char* section;
  bool every_selection;
};

// Tried from the top, and the first rule whose start and words both fit decides, so order matters.
// An empty words fits any text with the right start. The rule with an empty start can match
// anywhere in a message, so it stands behind the rules with specific openings. A new rule has to
// go above any broader one that would also match its message.
const StopRule kStopRules[] = {
    {"ERROR: Failed to open ", "", code::kUnreadable, "", true},
    {"ERROR: Failed to create xml dom object", "", code::kUnreadable, "", true},
    {"ERROR: Element", "section in ", code::kBuildStopped, "elements", true},  // by its problem
    {"ERROR: Elements ", "have the same symbol", code::kElementSymbolTwice, "elements", true},
    {"ERROR: Isotope ", "has no mass", code::kIsotopeNoMass, "elements", true},
    {"ERROR: Isotope ", "has an invalid mass", code::kIsotopeBadMass, "elements", true},
    {"ERROR: Isotope ", "has an invalid abundance", code::kIsotopeBadAbundance, "elements", true},
    {"ERROR: Amino acid ", "has no symbol", code::kResidueNoSymbol, "aminoAcids", true},
    {"ERROR: Amino acid ", "not a 7-bit", code::kResidueSymbolNot7Bit, "aminoAcids", true},
    {"There is no ElementalComposition entry", "", code::kResidueNoComposition, "aminoAcids", true},
    {"ERROR: The residue list ", "is full", code::kResidueListFull, "aminoAcids", true},
    {"ERROR: The residue letter ", "", code::kResidueLetterNot7Bit, "", true},
    {"The element: ", "is not defined in the file", code::kFormulaUndefinedElement, "", true},
    {"The count of the element ", "", code::kFormulaCountRange, "", true},
    {"The sum of the counts of the element ", "", code::kFormulaCountRange, "", true},
    {"Error: Modification '", "is not defined in pxconfig", code::kModificationUndefined,
     "modifications", false},
    {"Modification ", "is not defined in pxconfig.xml", code::kModificationUndefined,
     "modifications", false},
    {"ERROR: The modification '", "cannot be applied", code::kModificationRefused, "modifications",
     false},
    {"ERROR: Site ", "of the modification '", code::kResidueLetterNot7Bit, "modifications", false},
    {"ERROR: The SILAC modification '", "", code::kModificationRefused, "modifications", false},
    {"", "is longer than", code::kFormulaTooLong, "", false},
    {"Memory allocation (malloc) failure", "", code::kOutOfMemory, "", true},
};

// compare() clamps the length to the text, so a text shorter than start is simply unequal, and an
// empty start matches everything.
bool starts_with(const std::string& text, const char* start) {
  return text.compare(0, std::strlen(start), start) == 0;
}

// The number after start in text ("ERROR: Element 3 ..." -> 3), or 0.
int number_after(const std::string& text, size_t at) {
  int n = 0;
  // The bound on n is tested before the multiplication: the largest value let in is 99999999,
  // which becomes at most 999999999 and still fits a 32-bit int. A position of npos fails the
  // first test, so a failed search can be passed in directly and gives 0.
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && n < 100000000) {
    n = n * 10 + (text[at++] - '0');
  }
  return n;
}

// The text between the first open and the next close after it, or "".
std::string between(const std::string& text, const char* open, char close) {
  const size_t a = text.find(open);
  if (a == std::string::npos) return "";
  // The search for close begins after open, so a close character earlier in the text does not
  // count. With " (" and ')', "Element 3 (C)" gives "C".
  const size_t from = a + std::strlen(open);
  const size_t b = text.find(close, from);
  return b == std::string::npos ? "" : text.substr(from, b - from);
}

// The code of a stop in the element section by its problem.
const char* element_problem_code(const std::string& message) {
  // Reached for the rule that matches on the section wording alone; a problem that is neither of
  // these two keeps the general code.
  if (message.find("has no symbol") != std::string::npos) return code::kElementNoSymbol;
  if (message.find("has no isotope") != std::string::npos) return code::kElementNoIsotope;
  return code::kBuildStopped;
}

// Turns the text of a BuildStop into a finding. The raw text is kept untouched in process_message,
// while the rules and the place are matched against the plain, single-line form, so markup or line
// breaks in the raw message cannot upset the matching. A message that no rule knows stays a fatal
// kBuildStopped with no section, holding for every selection.
Diagnostic stop_diagnostic(const std::string& text, const std::string& output) {
  Diagnostic d;
  d.severity = Severity::kFatal;
  d.code = code::kBuildStopped;
  d.process_message = text;
  d.output_before = output;
  d.message = plain_message(text.c_str());
  // One line: the message's lines joined.
  for (char& c : d.message) {
    // Done before the rules are tried, because their words and the patterns for the place contain
    // spaces and would miss text broken across lines.
    if (c == '\n') c = ' ';
  }
  const std::string& m = d.message;
  for (const StopRule& rule : kStopRules) {
    if (!starts_with(m, rule.start) || m.find(rule.words) == std::string::npos) continue;
    // This compares addresses, not text. It works because the table and this line name the same
    // inline constexpr array, which has one address in the whole program; a string literal with
    // the same characters would not compare equal reliably.
    d.code = rule.code == code::kBuildStopped ? element_problem_code(m) : rule.code;
    d.place.section = rule.section;
    d.every_selection = rule.every_selection;
    break;
  }
  // The place, where the message names one.
  if (starts_with(m, "ERROR: Element ") || starts_with(m, "ERROR: Elements ") ||
      starts_with(m, "ERROR: Amino acid ")) {
    // Messages count from 1 and Place::index from 0, so "ERROR: Element 3 (C)" gives index 2 and
    // id "C". With no digit, number_after returns 0 and the index becomes -1, the value for no
    // place. A message naming two elements yields the first number.
    const size_t digits = m.find_first_of("0123456789");
    d.place.index = number_after(m, digits) - 1;
    d.place.id = between(m, " (", ')');
  } else if (starts_with(m, "ERROR: Isotope ")) {
    const size_t at = m.find(" of element ");
    // 12 is the length of " of element ". The number wanted is the element's, not the isotope's
    // that comes earlier in the message, since the index is a place in the element section.
    if (at != std::string::npos) d.place.index = number_after(m, at + 12) - 1;
    d.place.id = between(m, " (", ')');
  } else if (d.place.section == "modifications") {
    // Leaving off the first letter lets one pattern fit both "Modification '" and "modification
    // '".
    d.place.id = between(m, "odification '", '\'');
    // Handles the wording without quotes, "Modification NAME is not defined in pxconfig.xml",
    // where the name ends at the next space.
    if (d.place.id.empty()) d.place.id = between(m, "Modification ", ' ');
  } else if (d.code == code::kResidueNoComposition) {
    const size_t at = m.find("for the amino acid ");
    // 19 is the length of "for the amino acid ", and the residue is the single character after it.
    // The size test keeps the id empty when the message ends right there.
    if (at != std::string::npos && at + 19 < m.size()) d.place.id = m.substr(at + 19, 1);
  } else if (d.code == code::kFormulaUndefinedElement) {
    d.place.id = between(m, "The element: ", ' ');
  }
  return d;
}

// The document-error counterpart of stop_diagnostic. No raw message or earlier output is recorded,
// so process_message stays empty and the status identifies the error. Whether it holds for every
// selection depends on the step that raised it, which only the caller knows.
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


ConfigurationResult read_document(const std::string& name, const std::string* text) {
  // Shared by both public readers: a null text means the file under name is read, otherwise the
  // text is parsed and name serves for messages. Failure leaves the configuration null and puts
  // one finding in the result.
  ConfigurationResult result;
  auto data = std::make_shared<ConfigurationData>();
  data->name = name;
  StateStorage storage;
  // Set before loading, since the loader takes the directory, and the name its messages give, from
  // the state.
  storage.params_dir_ = storage.keep(name);
  const CErrnoReset errno_reset;
  try {
    // Declared inside the try, so the storage's state is no longer the current one when a handler
    // runs; the handlers therefore read the output through storage itself.
    const ChemistryScope scope(storage.state());
    load_configuration_document(&data->document, text);
    // The first section of each name is taken. A missing one is no error at this point: the handle
    // is left empty, and later code tests empty() before walking it.
    data->elements = data->document.getElementsByTagName(L"elements").item(0).asElement();
    data->amino_acids = data->document.getElementsByTagName(L"aminoAcids").item(0).asElement();
    data->modifications = data->document.getElementsByTagName(L"modifications").item(0).asElement();
    if (!data->modifications.empty()) {
      // Indexed once here, by the id of each mod; new_storage then hands the finished index to
      // every build over this configuration.
      data->modification_index = CXmlChildIndex(data->modifications, L"mod", L"id");
    }
  } catch (const BuildStop& stop) {
    Diagnostic d = stop_diagnostic(stop.text, storage.build().output);
    // Whatever rule the message matched, a stop while loading means that the document could not be
    // read, so the code is replaced.
    d.code = code::kUnreadable;
    result.diagnostics.push_back(std::move(d));
    return result;
  } catch (const ConfigDocumentError& error) {
    result.diagnostics.push_back(document_diagnostic(error, true));
    return result;
  }
  // The data becomes const on its way into Configuration. Everything it holds must be filled in by
  // now, because threads share it afterwards without a lock.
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

// Kept behind a shared_ptr because a once_flag can be neither copied nor moved. Copies of a
// Configuration point to the same object, so the findings are computed once for all of them.
struct ConfigurationFindings {
  std::once_flag once;
  std::vector<Diagnostic> diagnostics;
};

// Only stores the data; the findings are left to the first call of diagnostics(), so a caller that
// just builds does not pay for them.
Configuration::Configuration(std::shared_ptr<const ConfigurationData> data)
    : data_(std::move(data)), findings_(std::make_shared<ConfigurationFindings>()) {}

const std::string& Configuration::name() const { return data_->name; }

namespace {

// The switch has no default, so an ElementFault added later falls out of it and is reported as
// kBuildStopped until it gets a case here.
const char* element_code(ElementFault fault) {
  switch (fault) {
    case ElementFault::kNoSymbol:
      return code::kElementNoSymbol;
    case ElementFault::kSymbolTwice:
      return code::kElementSymbolTwice;
    case ElementFault::kNoIsotope:
      return code::kElementNoIsotope;
    case ElementFault::kIsotopeNoMass:
      return code::kIsotopeNoMass;
    case ElementFault::kIsotopeBadMass:
      return code::kIsotopeBadMass;
    case ElementFault::kIsotopeBadAbundance:
      return code::kIsotopeBadAbundance;
  }
  return code::kBuildStopped;
}

// A problem of a section as the build's finding: its message, and the place as read.
Diagnostic section_diagnostic(const char* section, const std::string& place,
                              const std::string& problem, const char* code_name, int index,
                              const std::string& id, const std::string& attribute) {
  // Going through stop_diagnostic gives process_message the same form as that of a real stop,
  // which is what section_diagnostics compares to drop duplicates. The code and place guessed from
  // the wording are then overwritten with what the reader reported.
  Diagnostic d = stop_diagnostic(section_message(section, place, problem), "");
  d.code = code_name;
  d.place.section = section;
  d.place.index = index;
  d.place.id = id;
  d.place.attribute = attribute;
  d.place.text = plain_message(place.c_str());
  d.every_selection = true;
  return d;
}

// Every problem of the element and residue sections, by the readers the build uses, and then
// what stops the build of the empty selection with the default settings when the sections do
// not say it already.
std::vector<Diagnostic> section_diagnostics(const Configuration& configuration) {
  // Works in two passes: the readers collect all problems they can report, where a build would end
  // at the first, and a trial build then adds stops the readers did not report. The scratch state
  // lives in an inner block, so it is gone before plan_selection sets up a state of its own.
  const ConfigurationData& data = configuration.data();
  std::vector<Diagnostic> found;
  {
    StateStorage scratch;  // the readers' memory, and the name their messages give
    scratch.params_dir_ = scratch.keep(data.name);
    const CErrnoReset errno_reset;
    const ChemistryScope scope(scratch.state());
    try {
      // An absent section is passed over here; if its absence stops a build, the trial build below
      // brings the finding.
      if (!data.elements.empty()) {
        for (const ElementProblem& p : element_section_problems(data.elements)) {
          found.push_back(section_diagnostic("elements", p.place, p.problem, element_code(p.fault),
                                             p.element, p.symbol, p.attribute));
        }
      }
      if (!data.amino_acids.empty()) {
        CXmlNodeList residues = data.amino_acids.getElementsByTagName(L"aa");
        // One problem at most is taken per residue, and the loop goes on after it. The index i is
        // the residue's place from 0, which becomes Place::index.
        for (int i = 0; i < residues.length(); ++i) {
          const std::optional<ResidueProblem> p =
              residue_element_problem(i, residues.item(i).asElement());
          if (!p) continue;
          found.push_back(section_diagnostic(
              "aminoAcids", p->place, p->problem,
              p->not_7_bit ? code::kResidueSymbolNot7Bit : code::kResidueNoSymbol, i, p->symbol,
              "symbol"));
        }
      }
    } catch (const BuildStop& stop) {
      // A stop ends the reading, but what was found before it stays in the list, with the stop
      // after it.
      found.push_back(stop_diagnostic(stop.text, scratch.build().output));
    } catch (const ConfigDocumentError& error) {
      found.push_back(document_diagnostic(error, true));
    }
  }
  for (const Diagnostic& d : plan_selection(configuration, Selection()).findings) {
    const bool stop = d.severity == Severity::kFatal || d.severity == Severity::kDocumentError;
    // Warnings and refusals concern the selection, and a stop tied to particular selections says
    // nothing about the sections, so both are left out.
    if (!stop || !d.every_selection) continue;
    bool known = false;
    for (const Diagnostic& f : found) {
      // Fatal findings carry status 0 and differ by their raw message; document errors have an
      // empty raw message and differ by status. Comparing both fields covers the two kinds with
      // one test.
      known = known || (f.process_message == d.process_message && f.status == d.status);
    }
    if (!known) found.push_back(d);
  }
  return found;
}

}  // namespace

// Concurrent first callers wait for one computation and then read the same vector. If it throws,
// the flag stays unset and the next call tries again. Nothing that section_diagnostics calls may
// ask this configuration for diagnostics(), since re-entering call_once on the same flag
// deadlocks; run_build keeps to this by taking the ConfigurationData alone. The reference is good
// as long as a copy of the configuration lives.
const std::vector<Diagnostic>& Configuration::diagnostics() const {
  std::call_once(findings_->once, [this] { findings_->diagnostics = section_diagnostics(*this); });
  return findings_->diagnostics;
}

// ---- Building ---------------------------------------------------------------------------------

namespace {

// The storage of a build over configuration with selection's settings, before any step.
std::unique_ptr<StateStorage> new_storage(const ConfigurationData& configuration,
                                          const Selection& selection) {
  // On the heap so that its address stays fixed: the storage holds pointers into itself, and
  // ownership later moves from the build's outcome to the ChemistryData without moving the object.
  auto storage = std::make_unique<StateStorage>();
  StateStorage& s = *storage;
  s.configDocument_ = configuration.document;
  s.config_loaded_ = 1;
  s.params_dir_ = s.keep(configuration.name);
  s.hydrogen_symbol_ = "H";
  s.lowercase_hydrogen_ = selection.lowercase_hydrogen ? 1 : 0;
  // Null says that no program was named, which is kept apart from a program with an empty name.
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
  // Points at the storage's own index, so the line above must come first and the storage must not
  // be copied or moved.
  s.modification_index_ = &s.index;
  s.fixed_names = selection.fixed;
  s.variable_names = selection.variable;
  // These pointers refer to the characters inside the two name vectors. The names are assigned in
  // full beforehand and must not be changed afterwards, or the pointers would dangle.
  for (const std::string& name : s.fixed_names) s.fixed_pointers.push_back(name.c_str());
  for (const std::string& name : s.variable_names) s.variable_pointers.push_back(name.c_str());
  return storage;
}

}  // namespace

// The plan's summary of what the build left in the state.
void finish_plan(const chemistry_state::ChemistryState& state, Plan* plan) {
  // The values are copied into strings, so the plan can outlive the state; a null pointer becomes
  // an empty string, since a std::string cannot be made from null.
  plan->cys_mod = state.cys_mod != nullptr ? state.cys_mod : "";
  plan->n_term_name = state.n_term_name != nullptr ? state.n_term_name : "";
  plan->n_term_formula = state.n_term_formula != nullptr ? state.n_term_formula : "";
  plan->c_term_name = state.c_term_name != nullptr ? state.c_term_name : "";
  plan->c_term_formula = state.c_term_formula != nullptr ? state.c_term_formula : "";
  std::string letters = state.aaSymbols != nullptr ? state.aaSymbols : "";
  // Letters of the second list are appended only when new, keeping the order of the first: "ABC"
  // and "ACX" give "ABCX".
  for (const char* p = state.aaSymbolsNoBZ; p != nullptr && *p != '\0'; ++p) {
    if (letters.find(*p) == std::string::npos) letters += *p;
  }
  plan->letters = letters;
  for (size_t i = 0; i < plan->changes.size(); ++i) {
    FormulaChange& change = plan->changes[i];
    // A change wins unless a later one has the same place. For changes of C, the 'n' terminus and
    // C again, the first C loses and the other two win. Terminal changes are compared by terminus
    // alone, as their residue has no bearing; a residue change is compared only with other residue
    // changes.
    change.wins = true;
    for (size_t j = i + 1; j < plan->changes.size(); ++j) {
      const FormulaChange& later = plan->changes[j];
      const bool same_place = change.terminus != '\0' ? later.terminus == change.terminus
                                                       : later.terminus == '\0' &&
                                                             later.residue == change.residue;
      if (same_place) change.wins = false;
    }
  }
  for (Variant& variant : plan->variants) {
    // The labelling belongs to the whole plan, so all variants get the same value, while
    // residue_fixed depends on the variant's own residue.
    variant.label_reaches = !plan->labelling.empty();
    for (const FormulaChange& change : plan->changes) {
      if (change.terminus == '\0' && change.residue == variant.residue)
        variant.residue_fixed = true;
    }
  }
}

namespace {

// The storage is present even after a stop, but holds a partly built state then; stopped has to be
// checked before its tables are used.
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
  // The recorder is a local of this function while the storage goes on to the caller, so this
  // pointer must be cleared before returning.
  storage.build().recorder = &recorder;
  {
    const CErrnoReset errno_reset;
    const ChemistryScope scope(storage.state());
    // The gate is the settings': known before any step, whether or not the build gets to the
    // setup.
    recorder.plan.variable_take_part = variable_modifications_take_part();
    try {
      run_build_sequence(
          storage.fixed_pointers.data(), static_cast<int>(storage.fixed_pointers.size()),
          storage.variable_pointers.data(), static_cast<int>(storage.variable_pointers.size()));
      // Reached only when the sequence completes. After a stop the plan keeps what the recorder
      // noted so far, and the fields filled in here, such as wins and letters, keep their
      // defaults.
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
  // Detached on both paths, stopped or not, before the recorder's plan is moved out and the
  // recorder dies. The notes are added after any stop is in findings, which keeps the stop first,
  // and they are added for a stopped build too.
  storage.build().recorder = nullptr;
  add_plan_notes(configuration, &recorder.plan);
  outcome.plan = std::move(recorder.plan);
  return outcome;
}

}  // namespace

// Takes the per-letter tables of a built state and freezes it for reading.
void take_tables(ChemistryData* data) {
  // Expects data->storage to hold a completed build. The scope makes that state the current one,
  // so the index and the snapshot are made from its tables and not from those of the process.
  StateStorage& storage = *data->storage;
  {
    const CErrnoReset errno_reset;
    const ChemistryScope scope(storage.state());
    try {
      formula_index::current_symbol_index();  // built now, read by every thread later
      take_peptide_snapshot(&data->peptide);
    } catch (const BuildStop& stop) {
      // A stop here does not undo the chemistry: it is still handed out, with the reason kept as
      // one line in peptide_error.
      data->peptide_error = plain_message(stop.text.c_str());
      for (char& c : data->peptide_error) {
        if (c == '\n') c = ' ';
      }
    }
  }
  storage.state().build = nullptr;  // frozen: nothing reads or writes its bookkeeping now
}

// A plan without findings is ok, and so is one with only warnings or refusals. A caller that wants
// to reject refusals has to look at the severities itself.
bool Plan::ok() const {
  for (const Diagnostic& d : findings) {
    if (d.severity == Severity::kFatal || d.severity == Severity::kDocumentError) return false;
  }
  return true;
}

// Runs a full build and keeps just the plan; the built storage is released with the outcome when
// this returns.
Plan plan_selection(const Configuration& configuration, const Selection& selection) {
  return run_build(configuration.data(), selection).plan;
}

ChemistryResult build_chemistry(const Configuration& configuration, const Selection& selection) {
  ChemistryResult result;
  BuildOutcome outcome = run_build(configuration.data(), selection);
  // Copied, not moved, because the plan is needed twice: here for the caller and again inside the
  // chemistry. On a stop these two fields are all the caller gets, and the chemistry pointer stays
  // null.
  result.plan = outcome.plan;
  result.diagnostics = outcome.plan.findings;
  if (outcome.stopped) return result;
  auto data = std::make_unique<ChemistryData>();
  // Shares ownership of the configuration's data, so the chemistry stays usable after the caller
  // drops the Configuration.
  data->configuration = configuration.shared_data();
  data->storage = std::move(outcome.storage);
  data->plan = std::move(outcome.plan);
  // Must follow the move of the storage into data, which it works on, and precede the wrapping as
  // const, after which the tables count as frozen.
  take_tables(data.get());
  result.chemistry = std::make_shared<const Chemistry>(std::move(data));
  return result;
}

// ---- Chemistry ----------------------------------------------------------------------------------

Chemistry::Chemistry(std::unique_ptr<ChemistryData> data) : data_(std::move(data)) {}
// Defined here because ChemistryData is an incomplete type in the header, and the unique_ptr needs
// the full type to delete it.
Chemistry::~Chemistry() = default;

const Plan& Chemistry::plan() const { return data_->plan; }
const Selection& Chemistry::selection() const { return data_->plan.selection; }

int Chemistry::element_count() const { return data_->state().formula_elements.count; }

const char* Chemistry::element_symbol(int i) const {
  const FormulaElementList& list = data_->state().formula_elements;
  // An index outside 0 to count - 1 gives null here, and 0.0 in the two mass accessors below,
  // instead of reading past the arrays.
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
  // A plain char may be signed: the byte 0xE9 would be -23 and index in front of the table. As
  // unsigned char it is 233, which the test against kAminoAcidCount can judge.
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
// Building a std::string from a null pointer is undefined, and the state's text pointers may be
// null.
std::string text_or_empty(const char* text) { return text != nullptr ? text : ""; }
}  // namespace

std::string Chemistry::symbols() const { return text_or_empty(data_->state().aaSymbols); }
std::string Chemistry::symbols_no_bz() const { return text_or_empty(data_->state().aaSymbolsNoBZ); }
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
  // The problems are tested in a fixed order: an undefined element, then a count out of range,
  // then text left unread. On any of them mono and average stay 0.0, since they are set only at
  // the end.
  FormulaMass result;
  if (formula == nullptr) formula = "";
  // Has to come before st() is called, because it makes this chemistry's state the current one;
  // without it the element table would come from elsewhere.
  const ChemistryReading reading(chemistry);
  const FormulaElementList& list = chemistry_state::st().formula_elements;
  double average = 0.0;
  const FormulaReading read =
      formula_read_masses(formula, list.monoisotopic_mass, list.average_mass, &average);
  if (read.undefined_length != 0) {
    result.offset = read.undefined;
    // The reading reports an offset and a length, from which the symbol is cut: in "H Xx", offset
    // 2 and length 2 give 'Xx'.
    result.message = "the element table lacks '" +
                     std::string(formula + read.undefined, read.undefined_length) + "'";
    return result;
  }
  if (read.out_of_range) {
    result.message = "a count is outside the range of a 32-bit count";
    return result;
  }
  // The formula was read in full only if the reading ended on the terminating zero. Reading one
  // character of "H)" leaves ')' here, and offset 1 is reported.
  if (formula[read.length] != '\0') {
    result.offset = read.length;
    result.message = "the formula is read only up to offset " + std::to_string(read.length);
    return result;
  }
  result.ok = true;
  result.mono = read.mass;
  result.average = average;
  return result;
}

std::vector<int> multiplier_list(const Chemistry& chemistry, const char* formula,
                                 std::string* error) {
  // Weighing first means that an undefined element, a bad count or a part-read formula comes back
  // as an error, before the conversion below is tried. On success *error is left as it was, and a
  // caller may pass null for it.
  const FormulaMass weighed = formula_mass(chemistry, formula);
  if (!weighed.ok) {
    if (error != nullptr) *error = weighed.message;
    return {};
  }
  const ChemistryReading reading(chemistry);
  const int count = chemistry_state::st().formula_elements.count;
  // The count is clamped at 0 before the cast, since a negative one would turn into a huge size.
  // The zeros are also the result when the conversion returns null.
  std::vector<int> counts(static_cast<size_t>(count > 0 ? count : 0), 0);
  int* list = formula_to_multiplier_list(formula);
  if (list != nullptr) {
    // Copies one int per element, so the list must hold at least as many as the element table; the
    // list belongs to this function, which releases it right after.
    std::memcpy(counts.data(), list, sizeof(int) * counts.size());
    checked_free(list, "formula_to_multiplier_list");
  }
  return counts;
}

}  // namespace ptx
