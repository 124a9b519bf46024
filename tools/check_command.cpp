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
#include "tools/text_output.h"

namespace pxchem {

int run_check(const std::vector<std::string>& args) {
  const ParsedOptions options = parse_options(args, {});
  if (!options.operands.empty()) throw UsageError("check takes no operands");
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
  const ptx::ChemistryResult value = ptx::build_chemistry(*configuration, ptx::Selection());
  if (!value.ok() && !value.diagnostics.empty()) {
    out.write(configuration_path() + ": the library's build stops: " +
              value.diagnostics.front().message + "\n");
    return kExitFailure;
  }

  load_plain();
  ensure_elements_loaded();
  ensure_aa_table();
  const std::vector<Finding> built = check_built_tables(scope);
  for (const Finding& f : built) out.write(f.line() + "\n");
  if (!findings.empty() || !built.empty()) return kExitFailure;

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
