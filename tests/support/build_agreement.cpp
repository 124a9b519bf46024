/*
 * Predicts from ptx::build_chemistry how a process build should end, runs that process build in a
 * child and reports the differences as text. The input becomes a Selection, the result of building
 * with it becomes an Expected, and the child's outcome is held against that. A chemistry that
 * builds cleanly still has the first call made over it, because that call can itself stop or
 * raise. Faults of the value build are returned before a child is run.
 */
#include "support/build_agreement.h"

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "chemconfig/config_loader.h"
#include "chemconfig/element_table.h"
#include "chemistry/chemistry_data.h"
#include "chemistry/state.h"
#include "formula/formula.h"
#include "platform/xml_document.h"
#include "residues/amino_acids.h"
#include "support/process_build.h"

namespace ptxtest {

// An absent setting leaves the Selection's default alone. A given but empty value is still copied,
// except for the two formulas: "n_term_formula=" arrives as a present, empty string and changes
// nothing.
ptx::Selection selection_of(const BuildInput& input) {
  const ProcessSettings& s = input.settings;
  ptx::Selection selection;
  selection.fixed = input.fixed;
  selection.variable = input.variable;
  selection.lowercase_hydrogen = input.lowercase_hydrogen;
  selection.program = s.program;
  if (s.mode) selection.mode = *s.mode;
  if (s.enzyme) selection.enzyme = *s.enzyme;
  if (s.user_aa) selection.user_aa = *s.user_aa;
  if (s.cys_mod) selection.cys_mod = *s.cys_mod;
  if (s.n_term_name) selection.n_term_name = *s.n_term_name;
  if (s.n_term_formula && !s.n_term_formula->empty()) selection.n_term_formula = *s.n_term_formula;
  if (s.c_term_name) selection.c_term_name = *s.c_term_name;
  if (s.c_term_formula && !s.c_term_formula->empty()) selection.c_term_formula = *s.c_term_formula;
  return selection;
}

namespace {

constexpr char kBanner[] = "\nERROR MESSAGE\n-------------\n\n";

// The tables of a built chemistry's state.
BuildTables state_tables(const chemistry_state::ChemistryState& s) {
  // The fields are filled by position, so this order has to follow that of BuildTables.
  // formula_elements goes in as a pointer, so the result must not outlive s.
  return BuildTables{s.aaSymbols,        s.aaSymbolSources,   s.aaSymbolsNoBZ,
                     s.aaSymbolSourcesNoBZ, s.aaTable,        s.aaMass,
                     s.n_term_name,      s.n_term_formula,    s.c_term_name,
                     s.c_term_formula,   s.variableNTermMass, s.variableCTermMass,
                     &s.formula_elements, s.hydrogen_symbol};
}

enum class Outcome { kClean, kFatal, kDocumentError };

// status is the document error's own number, not the exit status of the child. For such an error
// out stays empty, so a single byte from the child counts as a difference.
struct Expected {
  Outcome outcome = Outcome::kClean;
  std::string out;  // every byte the child writes
  int32_t status = 0;
  std::string finding;  // the finding's code and message, for a report
};

Expected from_finding(const ptx::Diagnostic& d) {
  Expected e;
  e.finding = d.code + ": " + d.message;
  if (d.severity == ptx::Severity::kDocumentError) {
    e.outcome = Outcome::kDocumentError;
    e.status = d.status;
  } else {
    e.outcome = Outcome::kFatal;
    // The order is the one in which the process writes: earlier output, banner, message. It is
    // compared byte for byte, so the banner's newlines matter too.
    e.out = d.output_before + kBanner + d.process_message;
  }
  return e;
}

// The first call made over a built chemistry, as the next step of its build: a fatal message
// or a document error of the call is what the process would meet there. The chemistry is this
// thread's alone.
Expected call_over(const ptx::Chemistry& chemistry, const std::function<void()>& call) {
  chemistry_state::ChemistryState& state = chemistry.data().state();
  chemistry_state::Build build;
  state.build = &build;
  Expected e;
  const int saved_errno = errno;
  // The call starts with errno at zero. The caller's value is put back below, whether the call
  // returns, stops or raises a document error.
  errno = 0;
  try {
    const chemistry_state::ChemistryScope scope(state);
    call();
    // The tables become text while the scope is active and before the build's allocations are
    // freed below, so this line has to stay ahead of both ends.
    e.out = tables_text(state_tables(state));
  } catch (const chemistry_state::BuildStop& stop) {
    e.outcome = Outcome::kFatal;
    e.out = build.output + kBanner + stop.text;
    e.finding = "the first call stops";
  } catch (const ConfigDocumentError& error) {
    e.outcome = Outcome::kDocumentError;
    e.status = error.status();
    e.finding = std::string("the first call raises ") + error.description();
  }
  errno = saved_errno;
  // build is a local variable, so the state has to let go of it before this function returns.
  state.build = nullptr;
  for (void* memory : build.allocations) std::free(memory);
  return e;
}

// Goes through reading, building and the first call, and ends at the first stage that fails. fault
// is set when a failed stage has no usable finding; the Expected returned with it is only the
// default, which looks like a clean build, so the caller must test fault first.
Expected value_build(const BuildInput& input, const ScratchDir& dir, std::string* fault) {
  const ptx::ConfigurationResult read = ptx::parse_configuration(input.configuration, dir.path());
  if (!read.ok()) {
    if (read.diagnostics.empty()) *fault = "an unreadable configuration without a finding";
    return read.diagnostics.empty() ? Expected() : from_finding(read.diagnostics[0]);
  }
  ptx::Selection selection = selection_of(input);
  if (input.first != FirstCall::kLoad) {
    selection.fixed.clear();
    selection.variable.clear();
    selection.lowercase_hydrogen = false;
  }
  const ptx::ChemistryResult built = ptx::build_chemistry(*read.configuration, selection);
  if (!built.ok()) {
    // from_finding takes whatever is not a document error as fatal, so a warning in first place
    // has to be caught here.
    if (built.diagnostics.empty() || built.diagnostics[0].severity == ptx::Severity::kWarning) {
      *fault = "a stopped build whose first finding is no stop";
      return Expected();
    }
    return from_finding(built.diagnostics[0]);
  }
  switch (input.first) {
    case FirstCall::kLoad:
      // The empty call is enough for a load: call_over then only renders the tables for the
      // comparison.
      return call_over(*built.chemistry, [] {});
    case FirstCall::kFormulaMass:
      return call_over(*built.chemistry, [] { formula_monoisotopic_mass("H"); });
    case FirstCall::kAccessor:
      return call_over(*built.chemistry, [] { get_aa_composition('A'); });
  }
  return Expected();
}

// Makes bytes readable in a report: newlines and printable ASCII stay, the rest is escaped, so a
// carriage return becomes \x0D.
std::string shown(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    // Where char is signed, a byte such as 0xE9 is negative and would be printed with leading
    // FFFFFF; the cast keeps it to two digits.
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '\n' || (u >= 0x20 && u < 0x7f)) {
      text += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", u);
      text += escaped;
    }
  }
  return text;
}

}  // namespace

std::string build_disagreement(const BuildInput& input, const ScratchDir& dir) {
  std::string fault;
  const Expected expected = value_build(input, dir, &fault);
  if (!fault.empty()) return "the value build: " + fault;
  // The value build leaves the process chemistry alone, so the child starts from nothing.
  if (config_loaded || elements_loaded || aaTable != nullptr) {
    return "the value build changed the process chemistry";
  }
  const ProcessOutcome child = run_process_build(input, dir.path());
  // A killed child has no exit status to compare, so this comes before the other checks.
  if (child.signal != 0) {
    return "the process build was killed by signal " + std::to_string(child.signal) +
           (child.signal == SIGALRM ? " (it hung)" : "");
  }
  // All document errors share one exit status. Which error it was is compared separately below,
  // through the status the child passed back.
  const int want_status = expected.outcome == Outcome::kClean   ? 0
                          : expected.outcome == Outcome::kFatal ? 1
                                                                : kDocumentErrorStatus;
  std::string report;
  if (child.exit_status != want_status) {
    report += "the process build exited with status " + std::to_string(child.exit_status) +
              (child.exit_status == kSanitizerStatus ? " (a sanitizer report)" : "") +
              ", the value build gives " + std::to_string(want_status) + "\n";
  }
  if (expected.outcome == Outcome::kDocumentError &&
      (!child.document_error || child.status != expected.status)) {
    report += "document error status " + std::to_string(expected.status) + ", the process's " +
              (child.document_error ? std::to_string(child.status) : std::string("none")) + "\n";
  }
  // The raw bytes are compared; shown only serves the report.
  if (child.out != expected.out) {
    report += "the process build wrote:\n" + shown(child.out) + "\nthe value build gives:\n" +
              shown(expected.out) + "\n";
  }
  // A finding is no disagreement in itself, so it is added only when a check above has already
  // reported something.
  if (!report.empty() && !expected.finding.empty()) {
    report = "value finding " + expected.finding + "\n" + report;
  }
  return report;
}

}  // namespace ptxtest
