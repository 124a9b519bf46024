// pxchem's commands as one table: the usage text, each command's help, the dispatch, the man
// page and the shell completion are all made from it.
#pragma once

#include <string>
#include <vector>

namespace pxchem {

// A block of the usage's option and command descriptions: its name in the first column, the
// lines of its text (the first beside the name, the others below it, indented as far).
struct UsageBlock {
  const char* name;
  std::vector<const char*> lines;
};

struct Command {
  const char* name;
  // The synopsis lines, each after "pxchem [--params DIR] "; "[SELECTION]" brings the
  // selection's options.
  std::vector<const char*> synopsis;
  // The usage's description of the command; its first column is the name.
  std::vector<const char*> description;
  // Runs the command on the arguments after its name: the exit status (UsageError and
  // InputError leave as exceptions).
  int (*run)(const std::vector<std::string>& args);
};

// The commands, in the order the usage lists them.
const std::vector<Command>& commands();
// The command of that name, or null.
const Command* find_command(const std::string& name);

// The options several commands share, described once: --params and --help (every command),
// then --keep-going, --strict and --tsv/--json (the commands whose synopsis names them).
const std::vector<UsageBlock>& shared_options();
// The selection's synopsis lines: "SELECTION: ..." and its continuation.
const std::vector<const char*>& selection_synopsis();

// Every option a command takes, in the order its synopsis names them, then the selection's
// (with [SELECTION]), --params and --help.
std::vector<std::string> command_options(const Command& command);

// The whole usage (--help), and one command's (COMMAND --help): its synopsis lines, the
// selection's when it takes one, --params, the shared options it names, its description and
// the exit statuses.
std::string usage_text();
std::string command_usage(const Command& command);

// The manual page, as troff (man(7) macros), and a bash completion script for the commands and
// their options.
std::string man_page(const std::string& version);
std::string bash_completion();

}  // namespace pxchem
