// The tool's entry: the global options, the subcommand, and how every failure is reported.
#include "tools/pxchem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
#include "tools/config_checks.h"
#include "tools/error_text.h"
#include "tools/formula_check.h"
#include "tools/input_hints.h"
#include "tools/selection_check.h"

namespace pxchem {

const char kUsage[] =
    "Usage:\n"
    "  pxchem [--params DIR] check [SELECTION]\n"
    "  pxchem [--params DIR] mass [--average] [--tsv | --json] FORMULA...\n"
    "  pxchem [--params DIR] mass [--average] [--tsv | --json] [--keep-going] --file PATH  (one formula "
    "a line; - for stdin)\n"
    "  pxchem [--params DIR] residues [SELECTION] [--json | --tsv] [--strict] [LETTER...]\n"
    "  pxchem [--params DIR] peptide [SELECTION] [--average] [--charge CHARGES] [--tsv | --json] "
    "[--strict] SEQUENCE...\n"
    "  pxchem [--params DIR] peptide [SELECTION] [--average] [--charge CHARGES] [--tsv | --json] "
    "[--strict] [--keep-going] --file PATH\n"
    "  pxchem [--params DIR] fragments [SELECTION] [--ions LIST] [--charge CHARGES] [--json | --tsv] "
    "[--strict] SEQUENCE...\n"
    "  pxchem [--params DIR] fragments [SELECTION] [--ions LIST] [--charge CHARGES] [--json | --tsv] "
    "[--strict] [--keep-going] --file PATH\n"
    "  pxchem [--params DIR] mods [--long] [--json | --tsv]\n"
    "  pxchem [--params DIR] isotopes [--threshold T] [--json | --tsv] FORMULA...\n"
    "  pxchem [--params DIR] isotopes [--threshold T] [--json | --tsv] [--keep-going] --file PATH\n"
    "  pxchem [--params DIR] isotopes --peptide [SELECTION] [--threshold T] [--json | --tsv] [--strict] "
    "SEQUENCE...\n"
    "  pxchem [--params DIR] isotopes --peptide [SELECTION] [--threshold T] [--json | --tsv] [--strict] "
    "[--keep-going] --file PATH\n"
    "  pxchem --help | --version\n"
    "  SELECTION: [--fixed NAME]... [--variable NAME]... [--program ID] [--mode MODE]\n"
    "             [--enzyme NAME] [--user-aa FORMULA]\n"
    "\n"
    "  --params DIR  the parameters directory holding pxconfig.xml, before or after the command\n"
    "                (\"\" is the working directory; default: msparams_ptx in the working\n"
    "                directory, else the configuration installed with pxchem)\n"
    "  --help        this usage; after a command, that command's usage\n"
    "  --keep-going  with --file: a refused line is reported on standard error with its number\n"
    "                and the others' rows are printed; the exit status is 1 if any was refused\n"
    "  --strict      every warning is a refusal: exit 1 and nothing printed\n"
    "  --tsv, --json the rows as a table with a header, or as a JSON array of objects with\n"
    "                the fields the header names\n"
    "  check         lints the configuration, one line a finding naming its place: what the\n"
    "                library would refuse, read only in part or use otherwise than meant; with\n"
    "                a selection, also what its build refuses and the plan's notes\n"
    "  mass          formula masses, one %.10f line each (monoisotopic unless --average);\n"
    "                FORMULA as the library writes it (C6 H12 O6) or compactly (C6H12O6)\n"
    "  residues      the residue table after the selection; with LETTERs, their rows only;\n"
    "                --tsv: the rows alone\n"
    "  peptide       peptide masses, or with --charge the m/z of [M+ZH]Z+ at each charge;\n"
    "                CHARGES: Z, a range A-B or a comma list (1,2,4), whole numbers from 1;\n"
    "                --tsv: a table with a header. SEQUENCE: residue letters, modifications\n"
    "                in brackets: PEPM[Oxidation]K, [Acetyl]-PEPTIDE, PEPTIDE-[Amidated],\n"
    "                PEPM[+15.9949]K\n"
    "  fragments     fragment ion m/z, one a row: --ions LIST a comma list of a, b, c, x, y,\n"
    "                z (default b,y); --charge CHARGES (default 1); z is the even-electron\n"
    "                ion (z-dot is z + H); SEQUENCE and CHARGES as for peptide\n"
    "  mods          the modification ids in document order; --long the definitions in\n"
    "                detail (formula, deltas, type, sites, labelling, SILAC, as written)\n"
    "  isotopes      isotope patterns from the configuration's isotopes (of formulas, or with\n"
    "                --peptide of sequences after the selection): the peaks of at least T of\n"
    "                the whole (default 1e-6) by nucleon offset from the monoisotopic one;\n"
    "                FORMULA as for mass\n"
    "Exit status: 0 success, 1 failure, 2 usage error.\n";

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

// The command being run, for its usage; empty before the command name is read.
std::string current_command;

// Writes text to standard output; a write that fails ends the tool with exit 1.
int print_out(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
    const int error = errno;
    std::fprintf(stderr, "pxchem: cannot write the output: %s\n", std::strerror(error));
    return kExitFailure;
  }
  return kExitOk;
}

// The lines of the usage, without their line ends.
std::vector<std::string> usage_lines() {
  std::vector<std::string> lines;
  const std::string text = kUsage;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool starts_with(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The block of the usage that starts with the line whose text (after two spaces) begins with
// word and a space: that line and the lines indented further that follow it.
std::string usage_block(const std::vector<std::string>& lines, const std::string& word) {
  std::string block;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!starts_with(lines[i], "  " + word + " ")) continue;
    block += lines[i] + "\n";
    for (size_t k = i + 1; k < lines.size() && starts_with(lines[k], "    "); ++k) {
      block += lines[k] + "\n";
    }
    break;
  }
  return block;
}

// Every command name the usage lists, in its order.
std::vector<std::string> command_names() {
  std::vector<std::string> names;
  const std::string prefix = "  pxchem [--params DIR] ";
  for (const std::string& line : usage_lines()) {
    if (!starts_with(line, prefix)) continue;
    const std::string rest = line.substr(prefix.size());
    const std::string name = rest.substr(0, rest.find(' '));
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

// What a usage error without a known command prints after its message.
std::string commands_text() {
  std::string text = "Commands:";
  for (const std::string& name : command_names()) text += " " + name;
  return text + "\n`pxchem --help` prints the usage; `pxchem COMMAND --help` a command's.\n";
}

void print_usage_error(const std::string& message) {
  const std::string usage =
      current_command.empty() ? commands_text() : command_usage(current_command);
  std::fprintf(stderr, "pxchem: %s\n%s", message.c_str(), usage.c_str());
}

int dispatch(const std::string& command, const std::vector<std::string>& args) {
  if (command == "check") return run_check(args);
  if (command == "mass") return run_mass(args);
  if (command == "residues") return run_residues(args);
  if (command == "peptide") return run_peptide(args);
  if (command == "fragments") return run_fragments(args);
  if (command == "mods") return run_mods(args);
  if (command == "isotopes") return run_isotopes(args);
  throw UsageError("unknown command '" + printable_text(command) + "'");
}

}  // namespace

std::string command_usage(const std::string& command) {
  const std::vector<std::string> lines = usage_lines();
  const std::string synopsis = "  pxchem [--params DIR] " + command;
  std::string text = "Usage:\n";
  bool selection = false;
  for (const std::string& line : lines) {
    if (line == synopsis || starts_with(line, synopsis + " ")) {
      text += line + "\n";
      selection = selection || line.find("[SELECTION]") != std::string::npos;
    }
  }
  if (selection) text += usage_block(lines, "SELECTION:");
  text += "\n" + usage_block(lines, "--params");
  // The options several commands share, for the commands whose synopsis names them.
  for (const char* shared : {"--keep-going", "--strict"}) {
    if (text.find(std::string("[") + shared + "]") != std::string::npos) {
      text += usage_block(lines, shared);
    }
  }
  if (text.find("--tsv | --json") != std::string::npos ||
      text.find("--json | --tsv") != std::string::npos) {
    text += usage_block(lines, "--tsv,");
  }
  text += usage_block(lines, command);
  for (const std::string& line : lines) {
    if (starts_with(line, "Exit status:")) text += line + "\n";
  }
  return text;
}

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
      if (arg == "--help" || arg == "-h") return print_out(kUsage);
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
    const std::string command = argv[i++];
    const std::vector<std::string> names = command_names();
    if (std::find(names.begin(), names.end(), command) == names.end()) {
      throw UsageError("unknown command '" + printable_text(command) + "'");
    }
    current_command = command;
    std::vector<std::string> args(argv + i, argv + argc);
    return dispatch(command, args);
  } catch (const HelpRequest&) {
    return print_out(command_usage(current_command));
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
