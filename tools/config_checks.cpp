// The configuration checks: the library's lint findings as pxchem prints them.
#include "tools/config_checks.h"

#include "chemconfig/config_loader.h"

namespace pxchem {

namespace {

std::vector<Finding> findings_of(const std::vector<ptx::Diagnostic>& diagnostics) {
  std::vector<Finding> findings;
  findings.reserve(diagnostics.size());
  for (const ptx::Diagnostic& d : diagnostics) {
    // A severity other than kWarning counts as stopping the build, so one added to the library
    // falls on that side unless it is told apart here.
    findings.push_back(Finding{d.place.text, d.message, d.severity != ptx::Severity::kWarning});
  }
  return findings;
}

}  // namespace

std::string configuration_path() { return ptx::configuration_file(configuration_directory()); }

std::shared_ptr<const ptx::Configuration> read_configuration() {
  return ptx::read_configuration(configuration_directory()).configuration;
}

std::vector<Finding> check_configuration(const ptx::Configuration& configuration,
                                         const CheckScope& scope) {
  // The caller's scope is copied, and with_stops is forced on in the copy: findings that would
  // stop a build are listed even when the scope passed in leaves them out.
  CheckScope everything_found = scope;
  everything_found.with_stops = true;
  return findings_of(ptx::lint(configuration, everything_found));
}

std::vector<Finding> check_built_tables(const CheckScope& scope) {
  const std::shared_ptr<const ptx::Chemistry> chemistry = ptx::default_chemistry();
  // No chemistry gives an empty list, the same answer as tables without findings.
  if (chemistry == nullptr) return {};
  return findings_of(ptx::lint(*chemistry, scope));
}

std::vector<Finding> check_loaded_configuration(const CheckScope& scope) {
  std::vector<Finding> findings;
  // A null configuration skips only the file's checks; the built tables are still checked, and
  // their findings come last.
  if (const std::shared_ptr<const ptx::Configuration> configuration = read_configuration()) {
    findings = check_configuration(*configuration, scope);
  }
  for (Finding& f : check_built_tables(scope)) findings.push_back(std::move(f));
  return findings;
}

}  // namespace pxchem
