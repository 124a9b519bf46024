// The options of a subcommand: which it takes, and what the command line gave.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/pxchem.h"

namespace pxchem {

enum class OptionKind { kFlag, kValue, kRepeated };

struct OptionSpec {
  const char* name;  // "--file"
  OptionKind kind;
};

struct ParsedOptions {
  std::map<std::string, std::vector<std::string>> given;  // values (one "" per flag)
  std::vector<std::string> operands;

  bool has(const char* name) const { return given.count(name) != 0; }
  // The value of a kValue option, or null when it was not given.
  const std::string* value(const char* name) const;
  const std::vector<std::string>& values(const char* name) const;
};

// Reads args against the specs: "--name VALUE" or "--name=VALUE" for options with a value, the
// rest operands; "--" ends the options. An unknown option, a missing value, a value for a flag
// or a single option given twice is a UsageError. Every command also takes the tool's global
// options: --help (or -h) anywhere among the options raises HelpRequest, and --params DIR is
// handed to settle_params_dir, which sets the parameters directory before the command loads.
ParsedOptions parse_options(const std::vector<std::string>& args,
                            const std::vector<OptionSpec>& specs);

// The form of a command's rows: its own text, --tsv (a header, then one tab-separated row a
// line) or --json (an array of objects with the fields the header names). Both options given is
// a UsageError naming command.
enum class RowFormat { kText, kTsv, kJson };
RowFormat row_format(const ParsedOptions& options, const char* command);
// --tsv and --json, for a command's specs.
extern const std::vector<OptionSpec> kRowFormatOptions;

// The selection options (--fixed, --variable, --program, --mode, --enzyme, --user-aa).
extern const std::vector<OptionSpec> kSelectionOptions;
// The specs plus the selection options.
std::vector<OptionSpec> with_selection(std::vector<OptionSpec> specs);
// The selection the options give; its texts point into options, which must outlive it.
Selection selection_from(const ParsedOptions& options);

}  // namespace pxchem
