// Internal to the library: the lint rules over a configuration document, read as the library's
// builds read it but building nothing, so that one pass finds also what would stop a build.
// Every finding names its place in words (place.text: "aa 'U'", "site 2 'T' of mod 'Sited'",
// "isotope 1 of element 'C'", or the file for a whole section), with its section, index, id
// and attribute where they apply. A finding the process build stops on has severity kFatal
// (kDocumentError with E_POINTER for a section it cannot do without); the others kWarning.
// Findings about one definition (a mod or its sites) hold only for the selections that apply
// it (every_selection false).
#pragma once

#include <string>
#include <vector>

#include "chemistry/chemistry.h"
#include "platform/xml_document.h"

namespace ptx {

// The document's findings in scope, section by section (elements, aminoAcids, modifications),
// in document order within each, stops and warnings alike. Needs nothing loaded: formulas are
// read as the library reads them and their symbols looked up among the <elements> section's
// symbols. file is what the findings of a whole section name; without it, the process
// configuration's file (configuration_file(configuration_directory())).
std::vector<Diagnostic> lint_document(const CXmlDocument& document, const LintScope& scope,
                                      const std::string& file);
std::vector<Diagnostic> lint_document(const CXmlDocument& document, const LintScope& scope);

// The findings of the whole document that stop a build (every severity but kWarning), in
// lint_document's order.
std::vector<Diagnostic> section_findings(const CXmlDocument& document, const std::string& file);
std::vector<Diagnostic> section_findings(const CXmlDocument& document);

// The findings only the built tables show: a residue letter the calling thread's table
// defines that no residue list holds, so that no peptide can use it (scope.residues; none
// before the table is built). Severity kWarning.
std::vector<Diagnostic> lint_built_tables(const LintScope& scope);

}  // namespace ptx
