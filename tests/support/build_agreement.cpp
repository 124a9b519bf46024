#include "support/build_agreement.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "chemconfig/config_loader.h"
#include "chemconfig/element_table.h"
#include "chemistry/chemistry_data.h"
#include "chemistry/state.h"
#include "common/settings.h"
#include "formula/formula.h"
#include "platform/xml_document.h"
#include "residues/amino_acids.h"

// Present when a sanitizer runtime is linked in.
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)(void));

namespace ptxtest {

namespace {

constexpr char kBanner[] = "\nERROR MESSAGE\n-------------\n\n";
constexpr int kHangSeconds = 5;
// The child's statuses besides the library's own 0 and 1.
constexpr int kDocumentErrorStatus = 2;
constexpr int kSanitizerStatus = 86;

// ---- Decoding ---------------------------------------------------------------------------------

void set_setting(BuildInput* in, const std::string& key, const std::string& value) {
  ProcessSettings& s = in->settings;
  ptx::Selection& selection = in->selection;
  if (key == "fixed") {
    selection.fixed.push_back(value);
  } else if (key == "variable") {
    selection.variable.push_back(value);
  } else if (key == "program") {
    s.program = value;
  } else if (key == "mode") {
    s.mode = value;
  } else if (key == "enzyme") {
    s.enzyme = value;
  } else if (key == "user_aa") {
    s.user_aa = value;
  } else if (key == "cys_mod") {
    s.cys_mod = value;
  } else if (key == "n_term_name") {
    s.n_term_name = value;
  } else if (key == "n_term_formula") {
    s.n_term_formula = value;
  } else if (key == "c_term_name") {
    s.c_term_name = value;
  } else if (key == "c_term_formula") {
    s.c_term_formula = value;
  } else if (key == "lowercase_hydrogen") {
    selection.lowercase_hydrogen = value == "1";
  } else if (key == "first") {
    if (value == "load") in->first = FirstCall::kLoad;
    if (value == "formula") in->first = FirstCall::kFormulaMass;
    if (value == "accessor") in->first = FirstCall::kAccessor;
  }
}

// The selection the settings make in the process.
void select_settings(BuildInput* in) {
  const ProcessSettings& s = in->settings;
  ptx::Selection& selection = in->selection;
  selection.program = s.program;
  if (s.mode) selection.mode = *s.mode;
  if (s.enzyme) selection.enzyme = *s.enzyme;
  if (s.user_aa) selection.user_aa = *s.user_aa;
  if (s.cys_mod) selection.cys_mod = *s.cys_mod;
  if (s.n_term_name) selection.n_term_name = *s.n_term_name;
  if (s.n_term_formula && !s.n_term_formula->empty()) selection.n_term_formula = *s.n_term_formula;
  if (s.c_term_name) selection.c_term_name = *s.c_term_name;
  if (s.c_term_formula && !s.c_term_formula->empty()) selection.c_term_formula = *s.c_term_formula;
}

}  // namespace

BuildInput decode_build_input(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  BuildInput in;
  size_t end = std::string::npos;
  if (text.compare(0, 3, "%%\n") == 0) {
    end = 0;
  } else {
    const size_t at = text.find("\n%%\n");
    if (at != std::string::npos) end = at + 1;
  }
  if (end == std::string::npos) {
    in.configuration = text;
    return in;
  }
  in.configuration = text.substr(end + 3);
  size_t start = 0;
  while (start < end) {
    size_t stop = text.find('\n', start);
    if (stop == std::string::npos || stop > end) stop = end;
    const std::string line = text.substr(start, stop - start);
    const size_t equals = line.find('=');
    if (equals != std::string::npos) set_setting(&in, line.substr(0, equals), line.substr(equals + 1));
    start = stop + 1;
  }
  select_settings(&in);
  return in;
}

ScratchDir::ScratchDir() {
  char pattern[] = "/tmp/ptxagree.XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

namespace {

// ---- What a build leaves ------------------------------------------------------------------------

void put_hex(std::string* out, double v) {
  char text[64];
  std::snprintf(text, sizeof text, " %a", v);
  *out += text;
}

std::string text_of(const char* text) { return text != nullptr ? text : "(null)"; }

// The residue table, terminal groups, variable terminal masses and element table of a built
// state, every double exact.
std::string summary(const chemistry_state::ChemistryState& s) {
  std::string out = "residues " + text_of(s.aaSymbols) + " " + text_of(s.aaSymbolSources) + " " +
                    text_of(s.aaSymbolsNoBZ) + " " + text_of(s.aaSymbolSourcesNoBZ) + "\n";
  std::string letters = text_of(s.aaSymbols) + text_of(s.aaSymbolsNoBZ);
  for (const char letter : letters) {
    const unsigned char code = static_cast<unsigned char>(letter);
    if (code >= kAminoAcidCount) continue;
    out += std::string(1, letter) + " ";
    out += s.aaTable != nullptr ? text_of(s.aaTable[code].formula) : "(no table)";
    put_hex(&out, s.aaMass[code]);
    out += "\n";
  }
  out += "terminals " + text_of(s.n_term_name) + "|" + text_of(s.n_term_formula) + "|" +
         text_of(s.c_term_name) + "|" + text_of(s.c_term_formula);
  put_hex(&out, s.variableNTermMass);
  put_hex(&out, s.variableCTermMass);
  out += "\nelements " + std::to_string(s.formula_elements.count) + " " +
         text_of(s.hydrogen_symbol) + "\n";
  const FormulaElementList& e = s.formula_elements;
  for (int i = 0; i < e.count; ++i) {
    out += text_of(e.symbols[i]);
    put_hex(&out, e.monoisotopic_mass[i]);
    put_hex(&out, e.average_mass[i]);
    for (int j = 0; j < e.isotope_count[i]; ++j) {
      put_hex(&out, e.isotope_mass[i][j]);
      put_hex(&out, e.isotope_abundance[i][j]);
    }
    out += "\n";
  }
  return out;
}

// ---- The value build --------------------------------------------------------------------------

enum class Outcome { kClean, kFatal, kDocumentError };

struct Expected {
  Outcome outcome = Outcome::kClean;
  std::string out;  // every byte the child writes
  int32_t status = 0;
  std::string finding;  // the finding's code and message, for a report
};

Expected from_finding(const ptx::Diagnostic& d) {
  Expected e;
  e.finding = d.code + ": " + d.message;
  if (d.severity == ptx::Severity::kDocumentError) {
    e.outcome = Outcome::kDocumentError;
    e.status = d.status;
  } else {
    e.outcome = Outcome::kFatal;
    e.out = d.output_before + kBanner + d.parts_message;
  }
  return e;
}

// The first call made over a built chemistry, as its build's next step: a fatal message or a
// document error of the call is what the process would meet there.
Expected call_over(const ptx::Chemistry& chemistry, const std::function<void()>& call) {
  chemistry_state::ChemistryState& state = chemistry.data().state();
  chemistry_state::Build build;
  state.build = &build;
  Expected e;
  const int saved_errno = errno;
  errno = 0;
  try {
    const chemistry_state::ChemistryScope scope(state);
    call();
    e.out = summary(state);
  } catch (const chemistry_state::BuildStop& stop) {
    e.outcome = Outcome::kFatal;
    e.out = build.output + kBanner + stop.text;
    e.finding = "the first call stops";
  } catch (const ConfigDocumentError& error) {
    e.outcome = Outcome::kDocumentError;
    e.status = error.status();
    e.finding = std::string("the first call raises ") + error.description();
  }
  errno = saved_errno;
  state.build = nullptr;
  for (void* memory : build.allocations) std::free(memory);
  return e;
}

Expected value_build(const BuildInput& input, const ScratchDir& dir, std::string* fault) {
  const ptx::ConfigurationResult read = ptx::parse_configuration(input.configuration, dir.path());
  if (!read.ok()) {
    if (read.diagnostics.empty()) *fault = "an unreadable configuration without a finding";
    return read.diagnostics.empty() ? Expected() : from_finding(read.diagnostics[0]);
  }
  ptx::Selection selection = input.selection;
  if (input.first != FirstCall::kLoad) {
    // The first call loads with empty lists and no flag.
    selection.fixed.clear();
    selection.variable.clear();
    selection.lowercase_hydrogen = false;
  }
  const ptx::ChemistryResult built = ptx::build_chemistry(*read.configuration, selection);
  if (!built.ok()) {
    if (built.diagnostics.empty() || built.diagnostics[0].severity == ptx::Severity::kWarning) {
      *fault = "a stopped build whose first finding is no stop";
      return Expected();
    }
    return from_finding(built.diagnostics[0]);
  }
  switch (input.first) {
    case FirstCall::kLoad:
      return call_over(*built.chemistry, [] {});
    case FirstCall::kFormulaMass:
      return call_over(*built.chemistry, [] { formula_monoisotopic_mass("H"); });
    case FirstCall::kAccessor:
      return call_over(*built.chemistry, [] { get_aa_composition('A'); });
  }
  return Expected();
}

// ---- The process build, in a child ----------------------------------------------------------

struct ChildOutcome {
  int exit_status = -1;  // -1 when the child did not exit
  int signal = 0;
  std::string out;
  bool document_error = false;
  int32_t status = 0;
};

int status_fd = -1;

// Ends the child at its first exit handler: the status stays, and no other handler (a test
// framework's, a leak check's) runs in the child.
void on_child_exit(int status, void*) {
  std::fflush(stdout);
  _exit(status);
}

void on_sanitizer_death() { _exit(kSanitizerStatus); }

void put_settings(const ProcessSettings& s) {
  if (s.program) put_program_id(s.program->c_str());
  if (s.mode) put_search_mode(s.mode->c_str());
  if (s.enzyme) put_enzyme(s.enzyme->c_str());
  if (s.user_aa) put_user_aa(s.user_aa->c_str());
  if (s.cys_mod) put_cys_mod(s.cys_mod->c_str());  // taken over: the input outlives the child
  if (s.n_term_name || s.n_term_formula) {
    put_n_term(s.n_term_name ? s.n_term_name->c_str() : nullptr,
               s.n_term_formula ? s.n_term_formula->c_str() : nullptr);
  }
  if (s.c_term_name || s.c_term_formula) {
    put_c_term(s.c_term_name ? s.c_term_name->c_str() : nullptr,
               s.c_term_formula ? s.c_term_formula->c_str() : nullptr);
  }
}

[[noreturn]] void run_child(const BuildInput& input, const ScratchDir& dir) {
  // A harness's handlers belong to the parent: a hang ends the child by SIGALRM, an abort by
  // SIGABRT.
  signal(SIGALRM, SIG_DFL);
  signal(SIGABRT, SIG_DFL);
  if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(on_sanitizer_death);
  on_exit(on_child_exit, nullptr);
  alarm(kHangSeconds);
  errno = 0;
  put_params_dir(dir.path().c_str());
  put_settings(input.settings);
  const ptx::Selection& s = input.selection;
  std::vector<const char*> fixed, variable;
  for (const std::string& name : s.fixed) fixed.push_back(name.c_str());
  for (const std::string& name : s.variable) variable.push_back(name.c_str());
  try {
    if (input.first == FirstCall::kFormulaMass) formula_monoisotopic_mass("H");
    if (input.first == FirstCall::kAccessor) get_aa_composition('A');
    load_configuration(fixed.data(), static_cast<int>(fixed.size()), variable.data(),
                       static_cast<int>(variable.size()), nullptr,
                       s.lowercase_hydrogen ? 1 : 0);
  } catch (const ConfigDocumentError& error) {
    const int32_t status = error.status();
    if (write(status_fd, &status, sizeof status) != static_cast<ssize_t>(sizeof status)) _exit(3);
    std::fflush(stdout);
    _exit(kDocumentErrorStatus);
  }
  const std::string built = summary(chemistry_state::process_state);
  std::fwrite(built.data(), 1, built.size(), stdout);
  std::fflush(stdout);
  _exit(0);
}

std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

bool write_file(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && written;
}

ChildOutcome process_build(const BuildInput& input, const ScratchDir& dir) {
  ChildOutcome result;
  int out[2], status[2];
  if (pipe(out) != 0) return result;
  if (pipe(status) != 0) {
    close(out[0]);
    close(out[1]);
    return result;
  }
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    close(status[0]);
    dup2(out[1], STDOUT_FILENO);
    close(out[1]);
    status_fd = status[1];
    run_child(input, dir);
  }
  close(out[1]);
  close(status[1]);
  if (pid > 0) {
    result.out = read_all(out[0]);
    const std::string code = read_all(status[0]);
    if (code.size() == sizeof result.status) {
      result.document_error = true;
      std::memcpy(&result.status, code.data(), sizeof result.status);
    }
    int wait_status = 0;
    while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(wait_status)) result.exit_status = WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
  }
  close(out[0]);
  close(status[0]);
  return result;
}

std::string shown(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '\n' || (u >= 0x20 && u < 0x7f)) {
      text += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", u);
      text += escaped;
    }
  }
  return text;
}

}  // namespace

std::string build_disagreement(const BuildInput& input, const ScratchDir& dir) {
  if (!write_file(dir.path() + "/pxconfig.xml", input.configuration)) {
    return "cannot write " + dir.path() + "/pxconfig.xml";
  }
  std::string fault;
  const Expected expected = value_build(input, dir, &fault);
  if (!fault.empty()) return "the value build: " + fault;
  // The value build leaves the process chemistry alone, so the child starts from nothing.
  if (config_loaded || elements_loaded || aaTable != nullptr) {
    return "the value build changed the process chemistry";
  }
  const ChildOutcome child = process_build(input, dir);
  if (child.signal != 0) {
    return "the process build was killed by signal " + std::to_string(child.signal) +
           (child.signal == SIGALRM ? " (it hung)" : "");
  }
  const int want_status = expected.outcome == Outcome::kClean           ? 0
                          : expected.outcome == Outcome::kFatal         ? 1
                                                                        : kDocumentErrorStatus;
  std::string report;
  if (child.exit_status != want_status) {
    report += "the process build exited with status " + std::to_string(child.exit_status) +
              (child.exit_status == kSanitizerStatus ? " (a sanitizer report)" : "") +
              ", the value build gives " + std::to_string(want_status) + "\n";
  }
  if (expected.outcome == Outcome::kDocumentError &&
      (!child.document_error || child.status != expected.status)) {
    report += "document error status " + std::to_string(expected.status) + ", the process's " +
              (child.document_error ? std::to_string(child.status) : std::string("none")) + "\n";
  }
  if (child.out != expected.out) {
    report += "the process build wrote:\n" + shown(child.out) + "\nthe value build gives:\n" +
              shown(expected.out) + "\n";
  }
  if (!report.empty() && !expected.finding.empty()) {
    report = "value finding " + expected.finding + "\n" + report;
  }
  return report;
}

}  // namespace ptxtest
