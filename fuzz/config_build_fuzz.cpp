// libFuzzer target over the whole load and build: any bytes as pxconfig.xml, loaded with a
// fixed selection of five fixed and five variable modifications in search mode "variable",
// then every residue of the lists and both terminal groups weighed.
//
// The library loads once per process, so each input runs in a child forked for it, with its
// standard output to /dev/null. Allowed outcomes: the child completes (exit 0), a fatal library
// message ends it (exit 1), or a ConfigDocumentError leaves the load and is caught (exit 2).
// Anything else is a fault, and the parent aborts so that libFuzzer records the input: a
// signal (a crash, an abort, an uncaught exception of another kind), a sanitizer report (the
// child's sanitizer death callback exits with kSanitizerStatus), any other status, or a child
// still running after kHangSeconds (SIGALRM ends it).
//
// Coverage: the child's inline 8-bit counters are copied into a shared mapping before it
// exits, and the parent takes them over, so the fuzzer sees the branches the child took.
#include <sanitizer/common_interface_defs.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "chemconfig/config_loader.h"
#include "common/settings.h"
#include "coverage_counters.h"
#include "formula/formula.h"
#include "platform/xml_document.h"
#include "residues/amino_acids.h"

namespace {

constexpr int kHangSeconds = 5;
constexpr int kDocumentErrorStatus = 2;
constexpr int kSanitizerStatus = 86;

// The names every seed defines (fuzz/corpus/config_build/).
const char* const kFixed[] = {"Carbamidomethyl", "Acetyl-N", "15N", "SILAC", "Cyclic"};
const char* const kVariable[] = {"Oxidation", "Phospho", "Ref", "Nterm", "Cterm"};

struct Scratch {
  std::string dir;
  std::string file;
  uint8_t* program_counters = nullptr;  // the instrumentation's own
  uint8_t* counters = nullptr;          // shared with the children
  size_t counter_bytes = 0;
};

const Scratch& scratch() {
  static const Scratch s = [] {
    Scratch made;
    char dir[] = "/tmp/ptxbuildfuzz.XXXXXX";
    if (mkdtemp(dir) == nullptr) std::abort();
    made.dir = dir;
    made.file = made.dir + "/pxconfig.xml";
    made.program_counters = coverage_counters_begin();
    if (made.program_counters != nullptr && coverage_counters_end() > made.program_counters) {
      made.counter_bytes = static_cast<size_t>(coverage_counters_end() - made.program_counters);
      void* shared = mmap(nullptr, made.counter_bytes, PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
      if (shared == MAP_FAILED) std::abort();
      made.counters = static_cast<uint8_t*>(shared);
    }
    return made;
  }();
  return s;
}

// In the child: hands its coverage to the parent.
void report_coverage() {
  const Scratch& s = scratch();
  if (s.counters != nullptr) std::memcpy(s.counters, s.program_counters, s.counter_bytes);
}

// In the child: a fatal library message ends it through exit; the status is kept.
void on_child_exit(int status, void*) {
  std::fflush(stdout);
  report_coverage();
  _exit(status);
}

void on_sanitizer_death() { _exit(kSanitizerStatus); }

[[noreturn]] void run_child() {
  // libFuzzer's handlers belong to the parent: here a hang ends the child by SIGALRM, an abort
  // by SIGABRT, and an exit runs no libFuzzer exit check.
  signal(SIGALRM, SIG_DFL);
  signal(SIGABRT, SIG_DFL);
  __sanitizer_set_death_callback(on_sanitizer_death);
  on_exit(on_child_exit, nullptr);
  if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(3);
  alarm(kHangSeconds);

  put_params_dir(scratch().dir.c_str());
  put_search_mode("variable");
  int status = 0;
  try {
    load_configuration(kFixed, 5, kVariable, 5, nullptr, 0);
    for (const char* p = aaSymbolSources; p != nullptr && *p != '\0'; ++p) {
      formula_average_mass(get_aa_composition(*p));
    }
    formula_monoisotopic_mass(get_n_term_formula());
    formula_monoisotopic_mass(get_c_term_formula());
  } catch (const ConfigDocumentError&) {
    status = kDocumentErrorStatus;
  }
  std::fflush(stdout);
  report_coverage();
  _exit(status);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Scratch& s = scratch();
  FILE* f = std::fopen(s.file.c_str(), "wb");
  if (f == nullptr) std::abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  if (s.counters != nullptr) std::memset(s.counters, 0, s.counter_bytes);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) std::abort();
  if (pid == 0) run_child();

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) std::abort();
  }
  // The child's counters started as the parent's at the fork; the larger value holds both.
  for (size_t i = 0; i < s.counter_bytes; ++i) {
    if (s.counters[i] > s.program_counters[i]) s.program_counters[i] = s.counters[i];
  }
  if (WIFSIGNALED(status)) {
    std::fprintf(stderr, "config_build_fuzz: the child was killed by signal %d%s\n",
                 WTERMSIG(status), WTERMSIG(status) == SIGALRM ? " (it hung)" : "");
    std::abort();
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code != 0 && code != 1 && code != kDocumentErrorStatus) {
    std::fprintf(stderr, "config_build_fuzz: the child exited with status %d%s\n", code,
                 code == kSanitizerStatus ? " (a sanitizer report)" : "");
    std::abort();
  }
  return 0;
}
