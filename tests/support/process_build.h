// The process build of one input (support/build_input.h) in a child process, through the
// library's process interface alone, which every version of the library has: the differential
// check runs it against the value build, and tests/baseline/ against an earlier version of the
// library.
#pragma once

#include <cstdint>
#include <string>

#include "chemconfig/element_table.h"
#include "residues/amino_acids.h"
#include "support/build_input.h"

namespace ptxtest {

// The child's statuses besides the library's own 0 and 1 (a fatal message).
constexpr int kDocumentErrorStatus = 2;  // ConfigDocumentError left the first call or the load
constexpr int kSanitizerStatus = 86;     // a sanitizer report

// What a build leaves: the residue lists and table, the terminal groups, the variable terminal
// masses and the formula element table.
struct BuildTables {
  const char* symbols;               // aaSymbols
  const char* symbol_sources;        // aaSymbolSources
  const char* symbols_no_bz;         // aaSymbolsNoBZ
  const char* symbol_sources_no_bz;  // aaSymbolSourcesNoBZ
  const AminoAcid* table;            // aaTable
  const double* masses;              // aaMass
  const char* n_term_name;
  const char* n_term_formula;
  const char* c_term_name;
  const char* c_term_formula;
  double variable_n_term_mass;
  double variable_c_term_mass;
  const FormulaElementList* elements;
  const char* hydrogen_symbol;
};

// The tables as text, one line per residue letter and per element, every double exact.
std::string tables_text(const BuildTables& tables);

// The process's own tables, read through its globals and accessors.
BuildTables process_tables();

struct ProcessOutcome {
  int exit_status = -1;  // -1 when the child did not exit
  int signal = 0;        // the signal that ended it
  std::string out;       // every byte it wrote to standard output
  bool document_error = false;
  int32_t status = 0;    // the ConfigDocumentError's status
};

// Writes the configuration as <dir>/pxconfig.xml, then forks a child that puts dir as the
// parameters directory and the input's settings, makes its first call and load_configuration
// with its lists, writes tables_text(process_tables()) and exits with status 0. A fatal message
// ends the child with status 1, a ConfigDocumentError with kDocumentErrorStatus; a child still
// running after a few seconds is ended by SIGALRM.
ProcessOutcome run_process_build(const BuildInput& input, const std::string& dir);

}  // namespace ptxtest
