// The checks of pxchem check: the library's lint rules (ptx::lint), each finding a line naming
// its place. check runs them over the whole file, read before anything is built, so that one run
// reports also what would stop the library's build; the weighing commands run them over what
// they use (the element table, the residues, the selected definitions) and print each finding
// as a warning.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chemistry/chemistry.h"

namespace pxchem {

// One of the library's findings as pxchem prints it.
struct Finding {
  std::string place;  // "aa 'U'", "site 2 'T' of mod 'Sited'", "isotope 1 of element 'C'"
  std::string text;   // "formula 'Se1': names the element 'Se', which the element table lacks"
  // Whether the library's build of the tables ends the process on it (a fatal message or a
  // document error): check then reports the findings without building.
  bool stops_build = false;

  // The finding as one line (no line end): "place: text".
  std::string line() const { return place + ": " + text; }
};

// What a run of the checks looks at (everything(), or used_by(ids) for a weighing command).
using CheckScope = ptx::LintScope;

// The file the library reads: "<configuration_directory()>/pxconfig.xml".
std::string configuration_path();

// The library's configuration read from the parameters directory, or null when the file cannot
// be read or parsed (the library's load then reports why).
std::shared_ptr<const ptx::Configuration> read_configuration();

// The configuration's findings in scope, section by section (elements, aminoAcids,
// modifications), in document order within each, those that stop a build among them.
std::vector<Finding> check_configuration(const ptx::Configuration& configuration,
                                         const CheckScope& scope);

// The findings only the built tables show: a residue letter the table defines that no residue
// list holds, so that no peptide can use it (scope.residues). The configuration must be loaded.
std::vector<Finding> check_built_tables(const CheckScope& scope);

// check_configuration over the file, then check_built_tables: the checks a command runs
// before it weighs. The configuration must be loaded.
std::vector<Finding> check_loaded_configuration(const CheckScope& scope);

}  // namespace pxchem
