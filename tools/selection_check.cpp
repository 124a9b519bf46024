// The library's refusals and notes of a selection, as pxchem refuses and prints them.
#include "tools/selection_check.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "chemconfig/config_loader.h"
#include "tools/config_checks.h"

namespace pxchem {

// Turns a command's selection into the library's plan, throws on its first refusal and puts
// warnings on standard error. check_selection makes the plan, plan_warnings takes out its
// messages, and BracketWarnings gathers further notes over many sequences. print_warnings counts
// what it prints under --strict, so set_strict_warnings must come before the first print and
// refuse_strict_warnings after the last. BracketWarnings refers to the plan, which must outlive
// it.
ptx::Selection library_selection(const Selection& selection) {
  ptx::Selection s;
  s.fixed.assign(selection.fixed.begin(), selection.fixed.end());
  s.variable.assign(selection.variable.begin(), selection.variable.end());
  if (selection.program != nullptr) s.program = selection.program;
  if (selection.mode != nullptr) s.mode = selection.mode;
  if (selection.enzyme != nullptr) s.enzyme = selection.enzyme;
  if (selection.user_aa != nullptr) s.user_aa = selection.user_aa;
  return s;
}

namespace {

// Returns normally when no finding is a refusal; warnings are passed over and stay in the plan for
// plan_warnings.
void refuse_first(const std::vector<ptx::Diagnostic>& findings) {
  for (const ptx::Diagnostic& d : findings) {
    if (d.severity == ptx::Severity::kRefusal) throw InputError(d.message);
  }
}

}  // namespace

ptx::Plan check_selection(const Selection& selection) {
  const ptx::Selection asked = library_selection(selection);
  const ptx::ConfigurationResult read = ptx::read_configuration(configuration_directory());
  if (!read.ok()) {
    refuse_first(ptx::selection_refusals(asked));
    ptx::Plan plan;
    // BracketWarnings::print compares names with plan.selection, so it is filled even without a
    // configuration.
    plan.selection = asked;
    return plan;
  }
  ptx::Plan plan = ptx::plan_selection(*read.configuration, asked);
  refuse_first(plan.findings);
  return plan;
}

std::vector<std::string> plan_warnings(const ptx::Plan& plan) {
  std::vector<std::string> warnings;
  for (const ptx::Diagnostic& d : plan.findings) {
    if (d.severity == ptx::Severity::kWarning) warnings.push_back(d.message);
  }
  return warnings;
}

namespace {

bool strict_warnings = false;
size_t strict_refusals = 0;  // the warnings refused under --strict

}  // namespace

void print_warnings(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) {
    std::fprintf(stderr, strict_warnings ? "pxchem: --strict: %s\n" : "pxchem: warning: %s\n",
                 warning.c_str());
  }
  // Adds up over calls: 2 warnings and then 1 make 3, and refuse_strict_warnings throws "--strict:
  // 3 warnings are refusals; nothing is printed".
  if (strict_warnings) strict_refusals += warnings.size();
  std::fflush(stderr);
}

void set_strict_warnings(bool strict) { strict_warnings = strict; }

void refuse_strict_warnings() {
  if (strict_refusals == 0) return;
  throw InputError("--strict: " + std::to_string(strict_refusals) +
                   (strict_refusals == 1 ? " warning is a refusal" : " warnings are refusals") +
                   "; nothing is printed");
}

void BracketWarnings::look_at(const Peptide& peptide, const InputPlace& where) {
  look_at(peptide, where.name());
}

void BracketWarnings::look_at(const Peptide& peptide, const std::string& where) {
  // Names are kept even when the peptide has no notes, since print checks their definitions later.
  for (const std::string& name : peptide.bracket_names) {
    if (std::find(names_.begin(), names_.end(), name) == names_.end()) names_.push_back(name);
  }
  for (const ptx::Diagnostic& note : peptide_notes(plan_, peptide)) {
    // A residue id seen before is dropped, whatever sequence it is in, so the warning names the
    // first sequence that had it.
    if (std::find(residues_.begin(), residues_.end(), note.place.id) != residues_.end()) continue;
    residues_.push_back(note.place.id);
    warnings_.push_back(where + ": " + note.message);
  }
}

void BracketWarnings::look_at(const char* text, size_t length, const InputPlace& where) {
  if (std::memchr(text, '[', length) == nullptr) return;
  // A sequence that does not read is passed over here without an error.
  if (read_peptide(text, length, &peptide_).ok()) look_at(peptide_, where);
}

void BracketWarnings::print() const {
  print_warnings(warnings_);
  std::vector<std::string> ids;
  for (const std::string& name : names_) {
    const std::vector<std::string>& fixed = plan_.selection.fixed;
    const std::vector<std::string>& variable = plan_.selection.variable;
    if (std::find(fixed.begin(), fixed.end(), name) != fixed.end() ||
        std::find(variable.begin(), variable.end(), name) != variable.end()) {
      continue;
    }
    ids.push_back(name);
  }
  // When the selection names every definition the brackets use, the configuration is not read
  // here.
  if (ids.empty()) return;
  CheckScope scope = CheckScope::used_by(ids);
  scope.elements = false;  // the element table and the residues were checked with the selection
  scope.residues = false;
  std::vector<std::string> findings;
  // A null configuration leaves findings empty, and the call below then prints nothing.
  if (const std::shared_ptr<const ptx::Configuration> configuration = read_configuration()) {
    for (const Finding& f : check_configuration(*configuration, scope)) {
      findings.push_back(f.line());
    }
  }
  print_warnings(findings);
}

}  // namespace pxchem
