// The tool's entry: the global options, the subcommand, and how every failure is reported.
#include "tools/pxchem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "chemconfig/config_loader.h"
#include "common/settings.h"
#include "formula/formula.h"
#include "platform/xml_document.h"
#include "tools/commands.h"
#include "tools/config_checks.h"
#include "tools/error_text.h"
#include "tools/formula_check.h"
#include "tools/input_hints.h"
#include "tools/selection_check.h"

namespace pxchem {

void load_plain() {
  errno = 0;  // a fatal message must not carry an error number of the tool's own
  load_configuration(nullptr, 0, nullptr, 0, nullptr, 0);
}

void load_with_selection_quietly(const Selection& selection) {
  if (selection.program != nullptr) put_program_id(selection.program);
  if (selection.mode != nullptr) put_search_mode(selection.mode);
  if (selection.enzyme != nullptr) put_enzyme(selection.enzyme);
  if (selection.user_aa != nullptr) put_user_aa(selection.user_aa);
  errno = 0;  // a fatal message must not carry an error number of the tool's own
  load_configuration(selection.fixed.data(), static_cast<int>(selection.fixed.size()),
                     selection.variable.data(), static_cast<int>(selection.variable.size()),
                     nullptr, 0);
}

ptx::Plan load_with_selection(const Selection& selection) {
  // Refused before anything is applied; the warnings are printed once the load has gone
  // through, before any output: the configuration's faults in what the command uses (the
  // element table, the residues, the selected definitions), then the plan's notes.
  ptx::Plan plan = check_selection(selection);
  if (selection.user_aa != nullptr) {
    // A count the library refuses would end the load with its fatal error.
    const FormulaProblem problem = count_problem(selection.user_aa);
    if (problem.kind != FormulaProblem::kNone) {
      throw InputError("--user-aa '" + printable_text(selection.user_aa) +
                       "': " + describe(problem, selection.user_aa));
    }
  }
  load_with_selection_quietly(selection);
  // The user residue is weighed as the library reads it; one read only in part is refused
  // here as mass refuses it, before anything is printed.
  if (selection.user_aa != nullptr) {
    const FormulaProblem problem = check_formula(selection.user_aa, std::strlen(selection.user_aa));
    if (problem.kind == FormulaProblem::kReadInPart) {
      throw InputError("--user-aa '" + printable_text(selection.user_aa) +
                       "': " + describe(problem, selection.user_aa) +
                       formula_hint(selection.user_aa, std::strlen(selection.user_aa), problem,
                                    loaded_elements()));
    }
  }
  std::vector<std::string> ids(selection.fixed.begin(), selection.fixed.end());
  ids.insert(ids.end(), selection.variable.begin(), selection.variable.end());
  std::vector<std::string> findings;
  for (const Finding& finding : check_loaded_configuration(CheckScope::used_by(ids))) {
    findings.push_back(finding.line());
  }
  print_warnings(findings);
  print_warnings(plan_warnings(plan));
  return plan;
}

namespace {

// The library's undefined-element message names the file read (element_file_name).
void name_configuration_file() {
  static std::string name;  // element_file_name points into it for the life of the process
  name = configuration_path();
  element_file_name = name.c_str();
}

// Whether dir holds a pxconfig.xml file; a backslash separates as the library's loader reads it.
bool holds_configuration(std::string dir) {
  for (char& c : dir) {
    if (c == '\\') c = '/';
  }
  if (dir.empty()) dir = ".";
  struct stat st;
  return ::stat((dir + "/pxconfig.xml").c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The configuration installed beside this program (PXCHEM_INSTALLED_PARAMS, relative to the
// program's folder), or "" when this build has none or the program's path is unknown.
std::string installed_params() {
#ifdef PXCHEM_INSTALLED_PARAMS
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  self[n] = '\0';
  std::string dir(self);
  const size_t slash = dir.rfind('/');
  if (slash == std::string::npos) return "";
  return dir.substr(0, slash + 1) + PXCHEM_INSTALLED_PARAMS;
#else
  return "";
#endif
}

// A directory for a message: '\' written as '/', no separator at the end.
std::string shown_dir(std::string dir) {
  for (char& c : dir) {
    if (c == '\\') c = '/';
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return printable_text(dir);
}

// The parameters directory when --params is not given: the library's own (msparams_ptx in
// the working directory) where it holds a configuration; otherwise the configuration installed
// beside this program, so that an installed pxchem works from any directory. Neither there:
// the library's default stays, and its failure to open the file is reported as where pxchem
// looked (so that the command's usage errors still come first).
void choose_default_params() {
  const std::string own = configuration_directory();
  if (holds_configuration(own)) return;
  const std::string installed = installed_params();
  if (!installed.empty() && holds_configuration(installed)) {
    put_params_dir(installed.c_str());
    return;
  }
  char cwd[4096];
  const std::string here = ::getcwd(cwd, sizeof cwd) != nullptr ? shown_dir(cwd) : ".";
  std::string looked = shown_dir(own) + "/pxconfig.xml in the working directory (" + here + ")";
  if (!installed.empty()) looked += " nor " + shown_dir(installed) + "/pxconfig.xml";
  set_missing_configuration_note(
      "no configuration found: no " + looked +
      "; run pxchem from the suite's directory (the one holding msparams_ptx), or give "
      "--params DIR");
}

// The parameters directory as the command line gives it: before the command name, or among
// the command's options; the default once the command's options are read.
struct ParamsChoice {
  bool given = false;
  std::string dir;
  bool settled = false;
};
ParamsChoice params_choice;

// The command being run, for its usage; null before the command name is read.
const Command* current_command = nullptr;

// Writes text to standard output; a write that fails ends the tool with exit 1.
int print_out(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
    const int error = errno;
    std::fprintf(stderr, "pxchem: cannot write the output: %s\n", std::strerror(error));
    return kExitFailure;
  }
  return kExitOk;
}

bool starts_with(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// What a usage error without a known command prints after its message.
std::string commands_text() {
  std::string text = "Commands:";
  for (const Command& command : commands()) text += std::string(" ") + command.name;
  return text + "\n`pxchem --help` prints the usage; `pxchem COMMAND --help` a command's.\n";
}

void print_usage_error(const std::string& message) {
  const std::string usage =
      current_command == nullptr ? commands_text() : command_usage(*current_command);
  std::fprintf(stderr, "pxchem: %s\n%s", message.c_str(), usage.c_str());
}

}  // namespace

void settle_params_dir(const std::string* from_options) {
  if (params_choice.settled) return;
  params_choice.settled = true;
  if (from_options != nullptr) {
    if (params_choice.given) throw UsageError("--params is given more than once");
    params_choice.given = true;
    params_choice.dir = *from_options;
  }
  // An empty directory is the working directory, as the library takes it.
  if (params_choice.given) {
    put_params_dir(params_choice.dir.c_str());
  } else {
    choose_default_params();
  }
  name_configuration_file();
}

int run(int argc, char** argv) {
  install_error_output();
  try {
    int i = 1;
    for (; i < argc; ++i) {
      const std::string arg = argv[i];
      if (arg == "--help" || arg == "-h") return print_out(usage_text());
      if (arg == "--version") return print_out("pxchem " PXCHEM_VERSION "\n");
      if (arg == "--params" || starts_with(arg, "--params=")) {
        if (params_choice.given) throw UsageError("--params is given more than once");
        if (arg == "--params" && i + 1 >= argc) throw UsageError("--params needs a directory");
        params_choice.dir = arg == "--params" ? argv[++i] : arg.substr(9);
        params_choice.given = true;
      } else if (arg.size() > 1 && arg[0] == '-') {
        throw UsageError("unknown option '" + printable_text(arg) + "'");
      } else {
        break;
      }
    }
    if (i >= argc) throw UsageError("no command given");
    const std::string name = argv[i++];
    const Command* command = find_command(name);
    if (command == nullptr) throw UsageError("unknown command '" + printable_text(name) + "'");
    current_command = command;
    return command->run(std::vector<std::string>(argv + i, argv + argc));
  } catch (const HelpRequest&) {
    return print_out(command_usage(*current_command));
  } catch (const UsageError& e) {
    print_usage_error(e.what());
    return kExitUsage;
  } catch (const InputError& e) {
    std::fprintf(stderr, "pxchem: %s\n", e.what());
    return kExitFailure;
  } catch (const ConfigDocumentError& e) {
    std::fprintf(stderr, "pxchem: configuration document error 0x%08X: %s\n",
                 static_cast<unsigned>(e.status()), printable_text(std::string(e.description())).c_str());
    return kExitFailure;
  } catch (const std::bad_alloc&) {
    std::fputs("pxchem: out of memory\n", stderr);
    return kExitFailure;
  }
}

}  // namespace pxchem
