// Loading a Unimod-sized configuration: load_configuration of a pxconfig.xml with about 1,500
// modifications, applying 5 fixed and 5 variable modifications (search mode "variable"),
// against pugixml alone parsing the same file (pugi::xml_document::load_file, default options).
//
// The configuration is made at start from the shipped msparams_ptx/pxconfig.xml: its elements
// and residues as they are, and its modifications (the reference modifications and the suite's
// own) repeated with distinct ids, varied formulas and rotated residue sites, the originals
// last, so that every name the load looks up is found at the end of the list.
//
// What is measured. The library loads once per process, so every iteration forks a child from
// a parent that has never loaded anything; the child reads the monotonic clock, runs the whole
// load and build (or the pugixml parse, freeing the document), reads the clock again and sends
// the difference to the parent, which hands it to Google Benchmark as the iteration's time.
// Neither figure includes fork, process start-up or exit; both read the same file from the page
// cache. The two benchmarks run one after the other in the same run, and the summary prints
// their mean times and the ratio load/parse against its target of 2.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "chemconfig/config_document.h"
#include "chemconfig/config_loader.h"
#include "common/settings.h"
#include "residues/amino_acids.h"
#include "summary_reporter.h"

namespace {

constexpr double kTargetRatio = 2.0;
constexpr int kModifications = 1500;

// The selection: definitions of the shipped file, found after all the repeated ones. The
// variable ones define 8 modified residues (the most the residue lists take) and terminal masses.
const char* const kFixed[] = {"Carbamidomethyl", "SILAC K+8 R+10", "Deamidated", "Methyl",
                              "Label:18O(2)"};
const char* const kVariable[] = {"Oxidation", "Phospho", "Acetyl", "Gln->pyro-Glu", "Amidated"};
constexpr int kFixedCount = sizeof kFixed / sizeof kFixed[0];
constexpr int kVariableCount = sizeof kVariable / sizeof kVariable[0];

const char kResidueLetters[] = "ACDEFGHIKLMNPQRSTVWY";

char g_dir[] = "/tmp/config_load_bench.XXXXXX";
std::string g_path;

// The residue letter `shift` places after aa in kResidueLetters; other letters unchanged.
char rotated(char aa, int shift) {
  const char* p = std::strchr(kResidueLetters, aa);
  if (aa == '\0' || p == nullptr) return aa;
  const int n = static_cast<int>(sizeof kResidueLetters - 1);
  return kResidueLetters[(p - kResidueLetters + shift) % n];
}

// Copy k of a definition: its own id, one more term in each formula, residue sites moved on.
void vary(pugi::xml_node mod, int k) {
  static const char* const kExtraTerms[] = {"C1", "H2", "O1", "N1", "S1", "Cx1", "Hx2"};
  const std::string extra = kExtraTerms[k % 7];
  mod.attribute("id").set_value(
      (std::string(mod.attribute("id").value()) + " #" + std::to_string(k)).c_str());
  if (pugi::xml_attribute f = mod.attribute("formula")) {
    f.set_value((std::string(f.value()) + " " + extra).c_str());
  }
  for (pugi::xml_node site : mod.children("site")) {
    if (pugi::xml_attribute f = site.attribute("formula")) {
      f.set_value((std::string(f.value()) + " " + extra).c_str());
    }
    if (pugi::xml_attribute aa = site.attribute("aa")) {
      const char letter[2] = {rotated(aa.value()[0], k), '\0'};
      aa.set_value(letter);
    }
  }
}

// Writes the benchmark's pxconfig.xml into its own directory; returns the number of <mod>s.
int write_configuration() {
  const std::string shipped = std::string(PTX_SHIPPED_PARAMS) + "/pxconfig.xml";
  pugi::xml_document doc;
  if (!doc.load_file(shipped.c_str())) {
    std::fprintf(stderr, "cannot read %s\n", shipped.c_str());
    std::exit(2);
  }
  pugi::xml_node mods = doc.child("pxconfig").child("modifications");
  std::vector<pugi::xml_node> originals;
  for (pugi::xml_node m : mods.children("mod")) originals.push_back(m);
  const int copies = kModifications - static_cast<int>(originals.size());
  int count = 0;
  for (int k = 1; count < copies; ++k) {
    for (size_t i = 0; i < originals.size() && count < copies; ++i, ++count) {
      vary(mods.insert_copy_before(originals[i], originals.front()), k);
    }
  }
  if (mkdtemp(g_dir) == nullptr) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  g_path = std::string(g_dir) + "/pxconfig.xml";
  if (!doc.save_file(g_path.c_str(), "  ")) {
    std::fprintf(stderr, "cannot write %s\n", g_path.c_str());
    std::exit(2);
  }
  return count + static_cast<int>(originals.size());
}

void remove_configuration() {
  std::remove(g_path.c_str());
  rmdir(g_dir);
}

double now_seconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs work in a fresh child with standard output to /dev/null and returns the seconds the
// child measured around it; a child that fails ends the benchmark.
template <typename Work>
double time_in_child(Work work) {
  int fds[2];
  if (pipe(fds) != 0) {
    std::perror("pipe");
    std::exit(2);
  }
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("fork");
    std::exit(2);
  }
  if (pid == 0) {
    close(fds[0]);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(3);
    const double start = now_seconds();
    work();
    const double seconds = now_seconds() - start;
    const ssize_t written = write(fds[1], &seconds, sizeof seconds);
    _exit(written == static_cast<ssize_t>(sizeof seconds) ? 0 : 3);
  }
  close(fds[1]);
  double seconds = NAN;
  const ssize_t got = read(fds[0], &seconds, sizeof seconds);
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (got != static_cast<ssize_t>(sizeof seconds) || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the timed child failed (status %d)\n", status);
    remove_configuration();
    std::exit(1);
  }
  return seconds;
}

// A failed load ends the child with status 1 through the library's fatal error.
void load_and_build() {
  load_configuration(kFixed, kFixedCount, kVariable, kVariableCount, nullptr, 0);
}

void parse_only() {
  pugi::xml_document doc;
  if (!doc.load_file(g_path.c_str())) _exit(4);
}

void BM_LoadAndBuild(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(time_in_child(load_and_build));
}

void BM_PugixmlParse(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(time_in_child(parse_only));
}

BENCHMARK(BM_LoadAndBuild)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PugixmlParse)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One load in a child, checked before anything is timed: the selection was applied.
void check_load(int modifications) {
  const double unused = time_in_child([modifications] {
    put_search_mode("variable");
    load_and_build();
    const int found = modificationsElement.selectNodes(L"mod").length();
    const bool applied = std::strcmp(get_cys_mod(), "Carbamidomethyl") == 0 &&
                         std::strlen(aaSymbols) == 23 + 8 &&
                         std::strcmp(get_c_term(), "Label:18O(2)") == 0;
    if (found != modifications || !applied) {
      std::fprintf(stderr, "the load did not build as expected: %d mods, aaSymbols %s\n", found,
                   aaSymbols);
      _exit(5);
    }
  });
  (void)unused;
}

}  // namespace

int main(int argc, char** argv) {
  const int modifications = write_configuration();
  put_params_dir(g_dir);
  put_search_mode("variable");
  check_load(modifications);
  std::FILE* f = std::fopen(g_path.c_str(), "rb");
  long bytes = 0;
  if (f != nullptr) {
    std::fseek(f, 0, SEEK_END);
    bytes = std::ftell(f);
    std::fclose(f);
  }
  std::printf("%d modifications in %ld bytes; %d fixed and %d variable applied per load\n",
              modifications, bytes, kFixedCount, kVariableCount);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  CSummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  remove_configuration();

  const double load = 1e6 * reporter.seconds("BM_LoadAndBuild");
  const double parse = 1e6 * reporter.seconds("BM_PugixmlParse");
  if (!std::isnan(load) && !std::isnan(parse)) {
    const double ratio = load / parse;
    std::printf(
        "\nload and build: %.1f us per process; pugixml parse alone: %.1f us\n"
        "ratio %.2f (target at most %.0f: %s)\n",
        load, parse, ratio, kTargetRatio, ratio <= kTargetRatio ? "met" : "MISSED");
  }
  return 0;
}
