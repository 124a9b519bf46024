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

#include "chemconfig/config_loader.h"
#include "common/settings.h"
#include "formula/formula.h"
#include "platform/xml_document.h"
#include "tools/error_text.h"
#include "tools/config_checks.h"
#include "tools/formula_check.h"
#include "tools/selection_check.h"

namespace pxchem {

const char kUsage[] =
    "Usage:\n"
    "  pxchem [--params DIR] check\n"
    "  pxchem [--params DIR] mass [--average] FORMULA...\n"
    "  pxchem [--params DIR] mass [--average] --file PATH        (one formula a line; - for "
    "stdin)\n"
    "  pxchem [--params DIR] residues [SELECTION] [--json]\n"
    "  pxchem [--params DIR] peptide [SELECTION] [--average] [--charge Z] SEQUENCE...\n"
    "  pxchem [--params DIR] peptide [SELECTION] [--average] [--charge Z] --file PATH\n"
    "  pxchem [--params DIR] mods [--json]\n"
    "  SELECTION: [--fixed NAME]... [--variable NAME]... [--program ID] [--mode MODE]\n"
    "             [--enzyme NAME] [--user-aa FORMULA]\n"
    "\n"
    "  --params DIR  the parameters directory holding pxconfig.xml (default: msparams_ptx in\n"
    "                the working directory, else the configuration installed with pxchem)\n"
    "  check         lints the configuration: formulas read only in part or naming undefined\n"
    "                elements, mod elements without type, site elements without aa\n"
    "  mass          formula masses, one %.10f line each (monoisotopic unless --average)\n"
    "  residues      the residue table after the selection\n"
    "  peptide       peptide masses, or with --charge Z (Z >= 1) the m/z of [M+ZH]Z+\n"
    "  mods          the modification ids in document order\n"
    "Exit status: 0 success, 1 failure, 2 usage error.\n";

void load_with_selection(const Selection& selection) {
  // Refused before anything is applied; the warnings are printed once the load has gone
  // through, before any output: the configuration's faults in what the command uses (the
  // element table, the residues, the selected definitions), then the selection's.
  const std::vector<std::string> warnings = check_selection(selection);
  if (selection.program != nullptr) put_program_id(selection.program);
  if (selection.mode != nullptr) put_search_mode(selection.mode);
  if (selection.enzyme != nullptr) put_enzyme(selection.enzyme);
  if (selection.user_aa != nullptr) put_user_aa(selection.user_aa);
  errno = 0;  // a fatal message must not carry an error number of the tool's own
  load_configuration(selection.fixed.data(), static_cast<int>(selection.fixed.size()),
                     selection.variable.data(), static_cast<int>(selection.variable.size()),
                     nullptr, 0);
  // The user residue is weighed as the library reads it; one read only in part is refused
  // here as mass refuses it, before anything is printed.
  if (selection.user_aa != nullptr) {
    const FormulaProblem problem = check_formula(selection.user_aa, std::strlen(selection.user_aa));
    if (problem.kind == FormulaProblem::kReadInPart) {
      throw InputError("--user-aa '" + printable(selection.user_aa) +
                       "': " + describe(problem, selection.user_aa));
    }
  }
  std::vector<std::string> ids(selection.fixed.begin(), selection.fixed.end());
  ids.insert(ids.end(), selection.variable.begin(), selection.variable.end());
  std::vector<std::string> findings;
  for (const Finding& finding : check_loaded_configuration(CheckScope::used_by(ids))) {
    findings.push_back(finding.line());
  }
  print_warnings(findings);
  print_warnings(warnings);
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
  struct stat st;
  return ::stat((dir + "/pxconfig.xml").c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The parameters directory when --params is not given: the library's own (msparams_ptx in
// the working directory) where it holds a configuration; otherwise the configuration installed
// beside this program (PXCHEM_INSTALLED_PARAMS, relative to the program's folder), so that an
// installed pxchem works from any directory. Neither there: the library's own, whose load then
// reports the missing file.
void choose_default_params() {
  if (holds_configuration(configuration_directory())) return;
#ifdef PXCHEM_INSTALLED_PARAMS
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return;
  self[n] = '\0';
  std::string dir(self);
  const size_t slash = dir.rfind('/');
  if (slash == std::string::npos) return;
  dir = dir.substr(0, slash + 1) + PXCHEM_INSTALLED_PARAMS;
  if (holds_configuration(dir)) put_params_dir(dir.c_str());
#endif
}

void print_usage_error(const std::string& message) {
  std::fprintf(stderr, "pxchem: %s\n%s", message.c_str(), kUsage);
}

int dispatch(const std::string& command, const std::vector<std::string>& args) {
  if (command == "check") return run_check(args);
  if (command == "mass") return run_mass(args);
  if (command == "residues") return run_residues(args);
  if (command == "peptide") return run_peptide(args);
  if (command == "mods") return run_mods(args);
  throw UsageError("unknown command '" + printable(command) + "'");
}

}  // namespace

int run(int argc, char** argv) {
  install_error_output();
  try {
    int i = 1;
    std::string params;
    bool have_params = false;
    for (; i < argc; ++i) {
      const std::string arg = argv[i];
      if (arg == "--help" || arg == "-h") {
        std::fputs(kUsage, stdout);
        std::fflush(stdout);
        return kExitOk;
      }
      if (arg == "--params") {
        if (i + 1 >= argc) throw UsageError("--params needs a directory");
        params = argv[++i];
        have_params = true;
      } else if (arg.compare(0, 9, "--params=") == 0) {
        params = arg.substr(9);
        have_params = true;
      } else {
        break;
      }
    }
    if (i >= argc) throw UsageError("no command given");
    const std::string command = argv[i++];
    std::vector<std::string> args(argv + i, argv + argc);
    for (const std::string& a : args) {
      if (a == "--help" || a == "-h") {
        std::fputs(kUsage, stdout);
        std::fflush(stdout);
        return kExitOk;
      }
    }
    if (have_params) {
      if (params.empty()) throw UsageError("--params needs a directory");
      put_params_dir(params.c_str());
    } else {
      choose_default_params();
    }
    name_configuration_file();
    return dispatch(command, args);
  } catch (const UsageError& e) {
    print_usage_error(e.what());
    return kExitUsage;
  } catch (const InputError& e) {
    std::fprintf(stderr, "pxchem: %s\n", e.what());
    return kExitFailure;
  } catch (const ConfigDocumentError& e) {
    std::fprintf(stderr, "pxchem: configuration document error 0x%08X: %s\n",
                 static_cast<unsigned>(e.status()), printable(std::string(e.description())).c_str());
    return kExitFailure;
  } catch (const std::bad_alloc&) {
    std::fputs("pxchem: out of memory\n", stderr);
    return kExitFailure;
  }
}

}  // namespace pxchem
