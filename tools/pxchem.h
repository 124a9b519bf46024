// pxchem, the administrators' command-line tool over the library: the subcommands and what they
// share. Every chemistry answer comes from the library's own operations.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "chemistry/chemistry.h"

namespace pxchem {

// Exit statuses: success, a failure (bad input, a library failure, a document error), a usage
// error.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// A command line the tool cannot take: the message, then the command's usage (the list of
// commands before a command is known), on standard error; exit 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// --help among a command's options: the command's usage on standard output, exit 0.
struct HelpRequest {};

// Sets the parameters directory once the command's options are read: the --params given before
// the command name or among its options (from_options, null when not there; both is a
// UsageError), "" being the working directory; without one, the default (choose_default_params
// in pxchem.cpp); when there is none, the load's failure names where pxchem looked.
void settle_params_dir(const std::string* from_options);

// Input the tool refuses (a formula read only in part, a letter that is no residue, a file that
// cannot be read): the message on standard error, exit 1.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The modification selection and the settings the residue table is built with.
struct Selection {
  std::vector<const char*> fixed;
  std::vector<const char*> variable;
  const char* program = nullptr;
  const char* mode = nullptr;
  const char* enzyme = nullptr;
  const char* user_aa = nullptr;
};

// Loads the configuration (no modifications) unless it is loaded already.
void load_plain();

// Sets program, mode, enzyme and user residue as given and loads the configuration with the two
// lists, checking and printing nothing.
void load_with_selection_quietly(const Selection& selection);

// Refuses what the library's plan of the selection refuses, sets program, mode, enzyme and user
// residue as given, loads the configuration with the two lists and prints the plan's notes as
// warnings. Returns the plan, for the notes of what the command reads with it.
ptx::Plan load_with_selection(const Selection& selection);

// The subcommands (their usage and dispatch: tools/commands.h). Each takes the arguments after its name and returns the exit status; usage
// errors leave as UsageError, refused input as InputError.
int run_check(const std::vector<std::string>& args);
int run_mass(const std::vector<std::string>& args);
int run_residues(const std::vector<std::string>& args);
int run_peptide(const std::vector<std::string>& args);
int run_fragments(const std::vector<std::string>& args);
int run_mods(const std::vector<std::string>& args);
int run_isotopes(const std::vector<std::string>& args);
// Spectrum annotation (tools/annotate_command.cpp).
int run_annotate(const std::vector<std::string>& args);
int run_digest(const std::vector<std::string>& args);
int run_candidates(const std::vector<std::string>& args);
int run_pi(const std::vector<std::string>& args);

// The whole tool: options, subcommand, error reporting. Returns the exit status.
int run(int argc, char** argv);

}  // namespace pxchem
