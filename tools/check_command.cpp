// pxchem check: the administrators' linter of the configuration.
//
// The file is read as a document first and every check runs on it, so that one run reports
// also what would stop the library's build. When none of them does, the library builds the
// chemistry as a value with the default settings: a stop of that build is the build's own
// finding, reported as such; then the configuration is loaded and the built residue lists are
// checked.
#include <string>
#include <vector>

#include "chemconfig/config_document.h"
#include "chemconfig/config_loader.h"
#include "chemconfig/element_table.h"
#include "chemistry/chemistry.h"
#include "peptide/peptide.h"
#include "residues/amino_acids.h"
#include "tools/config_checks.h"
#include "tools/options.h"
#include "tools/pxchem.h"
#include "tools/selection_check.h"
#include "tools/text_output.h"

namespace pxchem {

int run_check(const std::vector<std::string>& args) {
  const ParsedOptions options = parse_options(args, with_selection({}));
  if (!options.operands.empty()) throw UsageError("check takes no operands");
  const Selection selection = selection_from(options);
  // A selection the library refuses outright is refused before anything is printed.
  const ptx::Plan plan = check_selection(selection);
  const std::shared_ptr<const ptx::Configuration> configuration = read_configuration();
  // The library's load reports why the file cannot be read, as every command does.
  if (configuration == nullptr) load_plain();
  const CheckScope scope = CheckScope::everything();
  std::vector<Finding> findings = check_configuration(*configuration, scope);
  bool stops_build = false;
  Output out;
  for (const Finding& f : findings) {
    out.write(f.line() + "\n");
    stops_build = stops_build || f.stops_build;
  }
  // Written before the build: should the library stop it all the same, what was found stays.
  out.flush();
  if (stops_build) return kExitFailure;

  // What the rules above do not foresee, the build itself finds (a standard letter without an
  // aa element, say): built as a value, so that it is reported here rather than ending the run.
  // The plan was made by the value build of the selection (the default settings without one).
  for (const ptx::Diagnostic& d : plan.findings) {
    if (d.severity == ptx::Severity::kFatal || d.severity == ptx::Severity::kDocumentError) {
      out.write(configuration_path() + ": the library's build stops: " + d.message + "\n");
      return kExitFailure;
    }
  }
  // The plan's notes are findings of the selection.
  bool noted = false;
  for (const std::string& note : plan_warnings(plan)) {
    out.write("selection: " + note + "\n");
    noted = true;
  }

  load_with_selection_quietly(selection);
  ensure_elements_loaded();
  ensure_aa_table();
  const std::vector<Finding> built = check_built_tables(scope);
  for (const Finding& f : built) out.write(f.line() + "\n");
  if (!findings.empty() || !built.empty() || noted) return kExitFailure;

  int residues = 0;
  for (int c = 0; aaTable != nullptr && c < kAminoAcidCount; ++c) {
    if (aaTable[c].symbol != '\0') ++residues;
  }
  out.write(configuration_path() + ": " + std::to_string(formula_elements.count) +
            " elements, " + std::to_string(residues) + " residues defined, " +
            std::to_string(modification_details().size()) + " modifications\n");
  return kExitOk;
}

}  // namespace pxchem
