// The configuration checks: the library's lint findings as pxchem prints them.
#include "tools/config_checks.h"

#include <cerrno>

#include "chemconfig/config_document.h"
#include "chemconfig/config_loader.h"
#include "chemistry/lint_rules.h"

namespace pxchem {

namespace {

std::vector<Finding> findings_of(const std::vector<ptx::Diagnostic>& diagnostics) {
  std::vector<Finding> findings;
  findings.reserve(diagnostics.size());
  for (const ptx::Diagnostic& d : diagnostics) {
    findings.push_back(Finding{d.place.text, d.message, d.severity != ptx::Severity::kWarning});
  }
  return findings;
}

}  // namespace

std::string configuration_path() { return ptx::configuration_file(configuration_directory()); }

CXmlDocument read_configuration_document() {
  CXmlDocument document;
  if (CXmlDocument::create(&document) < 0) return CXmlDocument();
  document.put_async(false);
  document.put_preserveWhiteSpace(false);
  document.put_validateOnParse(false);
  const int kept = errno;
  const bool loaded = document.load(configuration_path().c_str());
  errno = kept;
  return loaded ? document : CXmlDocument();
}

std::vector<Finding> check_document(const CXmlDocument& document, const CheckScope& scope) {
  return findings_of(ptx::lint_document(document, scope));
}

std::vector<Finding> check_built_tables(const CheckScope& scope) {
  return findings_of(ptx::lint_built_tables(scope));
}

std::vector<Finding> check_loaded_configuration(const CheckScope& scope) {
  std::vector<Finding> findings = check_document(configDocument, scope);
  for (Finding& f : check_built_tables(scope)) findings.push_back(std::move(f));
  return findings;
}

}  // namespace pxchem
