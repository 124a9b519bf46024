// The chemistry of a Unimod-sized configuration, in one program over one set of inputs: a
// pxconfig.xml with about 1,500 modifications and the selection of 5 fixed and 5 variable
// modifications (search mode "variable") that every figure below applies.
//
// Loading and building, each in a fresh process, against pugixml alone parsing the same file
// (pugi::xml_document::load_file, default options; the document freed inside the figure):
//   BM_LoadAndBuild          load_configuration, the process chemistry (target: 2 x the parse)
//   BM_ReadAndBuild          ptx::read_configuration and ptx::build_chemistry (2 x the parse)
//   BM_BuildSecondChemistry  one more build_chemistry from the Configuration already read, after
//                            a first build that is kept (target: 0.5 x the parse)
//   BM_PugixmlParse          the floor
// The chemistry's forms against the process forms over the same chemistry (target for each
// ratio chemistry form / process form: 1.05), every result checked bit for bit first:
//   BM_FormulaMass*          ptx::formula_mass (mono and average in one result) against
//                            formula_monoisotopic_mass and formula_average_mass, over the
//                            compositions of formula_mass_bench (bench/unimod_compositions.h)
//   BM_Peptide*              read_peptide and peptide_mass of tryptic peptides of 6 to 30
//                            residues (bench/peptide_generator.h), plain letters
//   BM_PeptideBrackets*      the same peptides with modifications in brackets: M[Oxidation],
//                            [Phospho] on the first S, T or Y, and on some [Acetyl]- at the
//                            N-terminus, -[Amidated] at the C-terminus, a [+0.9840] delta
//   BM_Fragments*            fragment_masses of the b and y ions of a read peptide
//
// The configuration is made at start from the shipped msparams_ptx/pxconfig.xml: its elements
// and residues as they are, and its modifications (the reference modifications and the suite's
// own) repeated with distinct ids, varied formulas and rotated residue sites, the originals
// last, so that every name the load looks up is found at the end of the list.
//
// Fresh processes. The library loads its process chemistry once per process, so each figure of
// the first group is taken in a child that has never loaded anything: the child reads the
// monotonic clock, runs the work, reads the clock again and sends the difference, which the
// benchmark hands to Google Benchmark as the iteration's time. Neither figure includes fork,
// process start-up or exit; all read the same file from the page cache. The children are forked
// by a starter process that main forks before anything is loaded, so the benchmark process
// itself may hold the process chemistry the process forms weigh with, and the benchmarks may
// run in any order (--benchmark_enable_random_interleaving alternates them).
//
// The summary gives, for each comparison, the median, fastest and slowest figure over the
// repetitions (--benchmark_repetitions) of both sides, the ratio of the medians against its
// target and the ratio of the fastest figures.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "chemconfig/config_document.h"
#include "chemconfig/config_loader.h"
#include "chemistry/chemistry.h"
#include "common/settings.h"
#include "formula/formula.h"
#include "peptide/peptide.h"
#include "peptide_generator.h"
#include "residues/amino_acids.h"
#include "summary_reporter.h"
#include "unimod_compositions.h"

namespace {

constexpr double kLoadTarget = 2.0;    // a whole load and build against the parse
constexpr double kBuildTarget = 0.5;   // a second build against the parse
constexpr double kFormTarget = 1.05;   // a chemistry form against its process form
constexpr int kModifications = 1500;
constexpr int kPeptides = 10000;

// The selection: definitions of the shipped file, found after all the repeated ones. The
// variable ones define 8 modified residues (the most the residue lists take) and terminal masses.
const char* const kFixed[] = {"Carbamidomethyl", "SILAC K+8 R+10", "Deamidated", "Methyl",
                              "Label:18O(2)"};
const char* const kVariable[] = {"Oxidation", "Phospho", "Acetyl", "Gln->pyro-Glu", "Amidated"};
constexpr int kFixedCount = sizeof kFixed / sizeof kFixed[0];
constexpr int kVariableCount = sizeof kVariable / sizeof kVariable[0];
constexpr char kSearchMode[] = "variable";

// The same selection as a value, as load_configuration takes it from its arguments and the
// settings main puts.
ptx::Selection bench_selection() {
  ptx::Selection selection;
  selection.fixed.assign(std::begin(kFixed), std::end(kFixed));
  selection.variable.assign(std::begin(kVariable), std::end(kVariable));
  selection.mode = kSearchMode;
  return selection;
}

const char kResidueLetters[] = "ACDEFGHIKLMNPQRSTVWY";

char g_dir[] = "/tmp/chemistry_bench.XXXXXX";
std::string g_path;
ptx::Selection g_selection;

// ---- The configuration ----------------------------------------------------------------------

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

// ---- Work in a fresh process ------------------------------------------------------------------

// What a fresh child runs; each returns the seconds it measured (0 for the check). A failure
// ends the child with a status other than 0: a failed load through the library's fatal error
// (status 1), the others with the status named here.
enum class Work : char {
  kCheckLoad = 'c',
  kLoadAndBuild = 'l',
  kParse = 'p',
  kReadAndBuild = 'r',
  kSecondBuild = 's',
};

int g_modifications = 0;

// The load applied the selection to the whole file.
void check_load() {
  load_configuration(kFixed, kFixedCount, kVariable, kVariableCount, nullptr, 0);
  const int found = modificationsElement.selectNodes(L"mod").length();
  const bool applied = std::strcmp(get_cys_mod(), "Carbamidomethyl") == 0 &&
                       std::strlen(aaSymbols) == 23 + 8 &&
                       std::strcmp(get_c_term(), "Label:18O(2)") == 0;
  if (found != g_modifications || !applied) {
    std::fprintf(stderr, "the load did not build as expected: %d mods, aaSymbols %s\n", found,
                 aaSymbols);
    _exit(5);
  }
}

std::shared_ptr<const ptx::Configuration> read_or_exit() {
  ptx::ConfigurationResult read = ptx::read_configuration(g_dir);
  if (!read.ok()) _exit(6);
  return read.configuration;
}

std::shared_ptr<const ptx::Chemistry> build_or_exit(const ptx::Configuration& configuration) {
  ptx::ChemistryResult built = ptx::build_chemistry(configuration, g_selection);
  if (!built.ok()) _exit(7);
  return built.chemistry;
}

// Whatever the work builds is still held when the clock is read, as a program holds it (the
// process chemistry is never released); the parse frees its document within the figure.
double run_work(Work work) {
  switch (work) {
    case Work::kCheckLoad:
      check_load();
      return 0.0;
    case Work::kLoadAndBuild: {
      const double start = now_seconds();
      load_configuration(kFixed, kFixedCount, kVariable, kVariableCount, nullptr, 0);
      return now_seconds() - start;
    }
    case Work::kParse: {
      const double start = now_seconds();
      {
        pugi::xml_document doc;
        if (!doc.load_file(g_path.c_str())) _exit(4);
      }
      return now_seconds() - start;
    }
    case Work::kReadAndBuild: {
      const double start = now_seconds();
      const auto configuration = read_or_exit();
      const auto chemistry = build_or_exit(*configuration);
      return now_seconds() - start;
    }
    case Work::kSecondBuild: {
      const auto configuration = read_or_exit();
      const auto first = build_or_exit(*configuration);
      const double start = now_seconds();
      const auto second = build_or_exit(*configuration);
      return now_seconds() - start;
    }
  }
  _exit(8);
}

// The starter: reads one Work a byte from its command pipe, runs it in a child of its own with
// standard output to /dev/null, and answers with the child's figure and whether it succeeded.
struct Reply {
  double seconds;
  int status;  // the child's wait status; -1 when it could not be started or sent nothing
};

int g_commands = -1;
int g_replies = -1;
pid_t g_starter = -1;

Reply run_in_child(Work work) {
  Reply reply = {NAN, -1};
  int fds[2];
  if (pipe(fds) != 0) return reply;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(3);
    const double seconds = run_work(work);
    const ssize_t written = write(fds[1], &seconds, sizeof seconds);
    _exit(written == static_cast<ssize_t>(sizeof seconds) ? 0 : 3);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return reply;
  }
  double seconds = NAN;
  const ssize_t got = read(fds[0], &seconds, sizeof seconds);
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  reply.seconds = seconds;
  reply.status = got == static_cast<ssize_t>(sizeof seconds) ? status : -1;
  return reply;
}

[[noreturn]] void serve(int commands, int replies) {
  char work = 0;
  while (read(commands, &work, 1) == 1) {
    const Reply reply = run_in_child(static_cast<Work>(work));
    if (write(replies, &reply, sizeof reply) != static_cast<ssize_t>(sizeof reply)) break;
  }
  _exit(0);
}

void start_starter() {
  int commands[2], replies[2];
  if (pipe(commands) != 0 || pipe(replies) != 0) {
    std::perror("pipe");
    std::exit(2);
  }
  std::fflush(nullptr);
  g_starter = fork();
  if (g_starter < 0) {
    std::perror("fork");
    std::exit(2);
  }
  if (g_starter == 0) {
    close(commands[1]);
    close(replies[0]);
    serve(commands[0], replies[1]);
  }
  close(commands[0]);
  close(replies[1]);
  g_commands = commands[1];
  g_replies = replies[0];
}

void stop_starter() {
  if (g_starter <= 0) return;
  close(g_commands);
  close(g_replies);
  int status = 0;
  while (waitpid(g_starter, &status, 0) < 0 && errno == EINTR) {
  }
  g_starter = -1;
}

// The seconds a fresh child measured for work; a child that fails ends the benchmark.
double time_in_fresh_child(Work work) {
  const char command = static_cast<char>(work);
  Reply reply = {NAN, -1};
  const bool answered = write(g_commands, &command, 1) == 1 &&
                        read(g_replies, &reply, sizeof reply) ==
                            static_cast<ssize_t>(sizeof reply);
  if (!answered || reply.status != 0) {
    std::fprintf(stderr, "the child for work '%c' failed (status %d)\n", command, reply.status);
    stop_starter();
    remove_configuration();
    std::exit(1);
  }
  return reply.seconds;
}

// ---- The inputs of the chemistry forms -----------------------------------------------------

std::shared_ptr<const ptx::Chemistry> g_chemistry;  // the selection over the file, as a value
std::vector<std::string> g_formulas;
std::vector<std::string> g_peptides;                 // plain letters
std::vector<std::string> g_bracketed;                // the same with brackets
std::vector<Peptide> g_read_chemistry;               // g_peptides read by each form
std::vector<Peptide> g_read_process;

std::vector<std::string> plain_peptides() {
  bench_peptides::Generator generator;
  std::vector<int> residues;
  std::vector<std::string> out;
  for (int k = 0; k < kPeptides; ++k) {
    generator.next_peptide(&residues);
    std::string text;
    for (int r : residues) text += bench_peptides::kResidues[r].letter;
    out.push_back(text);
  }
  return out;
}

// Peptide k of the plain ones with the selection's variable modifications written in brackets.
std::string with_brackets(const std::string& plain, int k) {
  std::string out = k % 3 == 0 ? "[Acetyl]-" : "";
  bool phospho = false, delta = false;
  for (char c : plain) {
    out += c;
    if (c == 'M') {
      out += "[Oxidation]";
    } else if (!phospho && (c == 'S' || c == 'T' || c == 'Y')) {
      out += "[Phospho]";
      phospho = true;
    } else if (!delta && k % 5 == 0 && (c == 'N' || c == 'Q')) {
      out += "[+0.9840]";
      delta = true;
    }
  }
  if (k % 4 == 0) out += "-[Amidated]";
  return out;
}

// Loads the process chemistry and builds the same selection as a value.
void build_both_forms() {
  load_configuration(kFixed, kFixedCount, kVariable, kVariableCount, nullptr, 0);
  const ptx::ConfigurationResult read = ptx::read_configuration(g_dir);
  if (!read.ok()) {
    std::fprintf(stderr, "read_configuration failed: %s\n", read.diagnostics.front().message.c_str());
    std::exit(1);
  }
  const ptx::ChemistryResult built = ptx::build_chemistry(*read.configuration, g_selection);
  if (!built.ok()) {
    std::fprintf(stderr, "build_chemistry failed: %s\n", built.diagnostics.front().message.c_str());
    std::exit(1);
  }
  g_chemistry = built.chemistry;
  if (g_chemistry->symbols() != aaSymbols) {
    std::fprintf(stderr, "the residue letters differ: %s as a value, %s in the process\n",
                 g_chemistry->symbols().c_str(), aaSymbols);
    std::exit(1);
  }
}

bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool same(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), sizeof(double) * a.size()) == 0);
}

const IonType kIonTypes[] = {IonType::a, IonType::b, IonType::c,
                             IonType::x, IonType::y, IonType::z};

// Both forms of the peptide functions give the same bits for text: the peptide as read, its
// masses and every fragment ion of every type; "" or what differs.
std::string compare_peptide(const std::string& text) {
  Peptide value, process;
  const PeptideError e1 = read_peptide(*g_chemistry, text.data(), text.size(), &value);
  const PeptideError e2 = read_peptide(text.data(), text.size(), &process);
  if (!e1.ok() || !e2.ok()) return "not read: " + e1.message + " / " + e2.message;
  if (value.residues != process.residues || !same(value.mono, process.mono) ||
      !same(value.average, process.average) || !same(value.n_term_mono, process.n_term_mono) ||
      !same(value.n_term_average, process.n_term_average) ||
      !same(value.c_term_mono, process.c_term_mono) ||
      !same(value.c_term_average, process.c_term_average) ||
      value.bracket_formulas != process.bracket_formulas ||
      !same(value.delta_mono, process.delta_mono) ||
      !same(value.delta_average, process.delta_average)) {
    return "read differently";
  }
  for (bool average : {false, true}) {
    if (!same(peptide_mass(value, average), peptide_mass(process, average))) {
      return "peptide_mass differs";
    }
    for (IonType type : kIonTypes) {
      std::vector<double> a, b;
      if (!fragment_masses(value, type, average, &a).ok() ||
          !fragment_masses(process, type, average, &b).ok() || !same(a, b)) {
        return std::string("the ") + static_cast<char>(type) + " ions differ";
      }
    }
  }
  return "";
}

// Every input of the timed forms gives the same bits in both forms.
bool check_forms() {
  for (const std::string& f : g_formulas) {
    const ptx::FormulaMass m = ptx::formula_mass(*g_chemistry, f.c_str());
    const double mono = formula_monoisotopic_mass(f.c_str());
    const double average = formula_average_mass(f.c_str());
    if (!m.ok || !same(m.mono, mono) || !same(m.average, average)) {
      std::fprintf(stderr, "'%s' weighs %.17g, %.17g as a value and %.17g, %.17g in the process\n",
                   f.c_str(), m.mono, m.average, mono, average);
      return false;
    }
  }
  for (const std::vector<std::string>* texts : {&g_peptides, &g_bracketed}) {
    for (const std::string& text : *texts) {
      const std::string difference = compare_peptide(text);
      if (!difference.empty()) {
        std::fprintf(stderr, "peptide %s: %s\n", text.c_str(), difference.c_str());
        return false;
      }
    }
  }
  return true;
}

void read_both(const std::vector<std::string>& texts) {
  g_read_chemistry.resize(texts.size());
  g_read_process.resize(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string& t = texts[i];
    read_peptide(*g_chemistry, t.data(), t.size(), &g_read_chemistry[i]);
    read_peptide(t.data(), t.size(), &g_read_process[i]);
  }
}

// ---- Benchmarks: loading and building ----------------------------------------------------------

void BM_LoadAndBuild(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(time_in_fresh_child(Work::kLoadAndBuild));
}

void BM_ReadAndBuild(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(time_in_fresh_child(Work::kReadAndBuild));
}

void BM_BuildSecondChemistry(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(time_in_fresh_child(Work::kSecondBuild));
}

void BM_PugixmlParse(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(time_in_fresh_child(Work::kParse));
}

BENCHMARK(BM_LoadAndBuild)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadAndBuild)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildSecondChemistry)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PugixmlParse)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---- Benchmarks: the chemistry forms and the process forms ---------------------------------------

// One composition an iteration, both masses.
void BM_FormulaMassChemistry(benchmark::State& state) {
  const ptx::Chemistry& chemistry = *g_chemistry;
  size_t i = 0;
  const size_t n = g_formulas.size();
  for (auto _ : state) {
    const ptx::FormulaMass m = ptx::formula_mass(chemistry, g_formulas[i].c_str());
    benchmark::DoNotOptimize(m.mono);
    benchmark::DoNotOptimize(m.average);
    if (++i == n) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FormulaMassProcess(benchmark::State& state) {
  size_t i = 0;
  const size_t n = g_formulas.size();
  for (auto _ : state) {
    benchmark::DoNotOptimize(formula_monoisotopic_mass(g_formulas[i].c_str()));
    benchmark::DoNotOptimize(formula_average_mass(g_formulas[i].c_str()));
    if (++i == n) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

// One peptide an iteration, read into the same Peptide and weighed.
template <bool kValue>
void read_and_weigh(benchmark::State& state, const std::vector<std::string>& texts) {
  const ptx::Chemistry& chemistry = *g_chemistry;
  Peptide peptide;
  size_t i = 0;
  const size_t n = texts.size();
  for (auto _ : state) {
    const std::string& t = texts[i];
    const PeptideError error = kValue ? read_peptide(chemistry, t.data(), t.size(), &peptide)
                                      : read_peptide(t.data(), t.size(), &peptide);
    benchmark::DoNotOptimize(error.status);
    benchmark::DoNotOptimize(peptide_mass(peptide, false));
    if (++i == n) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_PeptideChemistry(benchmark::State& state) { read_and_weigh<true>(state, g_peptides); }
void BM_PeptideProcess(benchmark::State& state) { read_and_weigh<false>(state, g_peptides); }
void BM_PeptideBracketsChemistry(benchmark::State& state) {
  read_and_weigh<true>(state, g_bracketed);
}
void BM_PeptideBracketsProcess(benchmark::State& state) {
  read_and_weigh<false>(state, g_bracketed);
}

// One read peptide an iteration: its b and y ions.
void fragments(benchmark::State& state, const std::vector<Peptide>& peptides) {
  std::vector<double> masses;
  size_t i = 0;
  const size_t n = peptides.size();
  for (auto _ : state) {
    const Peptide& p = peptides[i];
    benchmark::DoNotOptimize(fragment_masses(p, IonType::b, false, &masses).status);
    benchmark::DoNotOptimize(masses.data());
    benchmark::DoNotOptimize(fragment_masses(p, IonType::y, false, &masses).status);
    benchmark::DoNotOptimize(masses.data());
    benchmark::ClobberMemory();
    if (++i == n) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FragmentsChemistry(benchmark::State& state) { fragments(state, g_read_chemistry); }
void BM_FragmentsProcess(benchmark::State& state) { fragments(state, g_read_process); }

BENCHMARK(BM_FormulaMassChemistry);
BENCHMARK(BM_FormulaMassProcess);
BENCHMARK(BM_PeptideChemistry);
BENCHMARK(BM_PeptideProcess);
BENCHMARK(BM_PeptideBracketsChemistry);
BENCHMARK(BM_PeptideBracketsProcess);
BENCHMARK(BM_FragmentsChemistry);
BENCHMARK(BM_FragmentsProcess);

// ---- The summary ----------------------------------------------------------------------------

struct Comparison {
  const char* what;
  const char* measured;
  const char* floor;
  double target;  // the most the ratio of the medians may be
  double scale;   // seconds to the unit printed
  const char* unit;
};

const Comparison kComparisons[] = {
    {"load_configuration and build / parse", "BM_LoadAndBuild", "BM_PugixmlParse", kLoadTarget,
     1e6, "us"},
    {"read_configuration and build_chemistry / parse", "BM_ReadAndBuild", "BM_PugixmlParse",
     kLoadTarget, 1e6, "us"},
    {"second build_chemistry / parse", "BM_BuildSecondChemistry", "BM_PugixmlParse",
     kBuildTarget, 1e6, "us"},
    {"formula_mass / formula_*_mass", "BM_FormulaMassChemistry", "BM_FormulaMassProcess",
     kFormTarget, 1e9, "ns"},
    {"read_peptide + peptide_mass, plain", "BM_PeptideChemistry", "BM_PeptideProcess",
     kFormTarget, 1e9, "ns"},
    {"read_peptide + peptide_mass, brackets", "BM_PeptideBracketsChemistry",
     "BM_PeptideBracketsProcess", kFormTarget, 1e9, "ns"},
    {"fragment_masses b and y", "BM_FragmentsChemistry", "BM_FragmentsProcess", kFormTarget, 1e9,
     "ns"},
};

double median(const std::vector<double>& sorted) {
  const size_t n = sorted.size();
  return n % 2 == 1 ? sorted[n / 2] : 0.5 * (sorted[n / 2 - 1] + sorted[n / 2]);
}

void print_figures(const char* name, const std::vector<double>& sorted, const Comparison& c) {
  std::printf("    %-28s median %10.1f %s  fastest %10.1f  slowest %10.1f  (%zu runs)\n", name,
              c.scale * median(sorted), c.unit, c.scale * sorted.front(),
              c.scale * sorted.back(), sorted.size());
}

void print_summary(const CSummaryReporter& reporter) {
  std::printf("\nSummary (ratios of the medians against their targets; of the fastest runs):\n");
  for (const Comparison& c : kComparisons) {
    const std::vector<double> measured = reporter.repetitions(c.measured);
    const std::vector<double> floor = reporter.repetitions(c.floor);
    if (measured.empty() || floor.empty()) continue;
    const double ratio = median(measured) / median(floor);
    std::printf("  %s: %.3f (target at most %.2f: %s); fastest %.3f\n", c.what, ratio, c.target,
                ratio <= c.target ? "met" : "MISSED", measured.front() / floor.front());
    print_figures(c.measured, measured, c);
    print_figures(c.floor, floor, c);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  g_modifications = write_configuration();
  g_selection = bench_selection();
  put_params_dir(g_dir);
  put_search_mode(kSearchMode);
  start_starter();
  time_in_fresh_child(Work::kCheckLoad);
  time_in_fresh_child(Work::kReadAndBuild);
  long bytes = 0;
  if (std::FILE* f = std::fopen(g_path.c_str(), "rb")) {
    std::fseek(f, 0, SEEK_END);
    bytes = std::ftell(f);
    std::fclose(f);
  }
  std::printf("%d modifications in %ld bytes; %d fixed and %d variable applied per build\n",
              g_modifications, bytes, kFixedCount, kVariableCount);

  // The process forms weigh with the process chemistry, loaded here after the starter was forked.
  build_both_forms();
  g_formulas = bench_compositions::compositions();
  g_peptides = plain_peptides();
  for (int k = 0; k < kPeptides; ++k) g_bracketed.push_back(with_brackets(g_peptides[k], k));
  if (!check_forms()) {
    stop_starter();
    remove_configuration();
    return 1;
  }
  read_both(g_peptides);
  std::printf(
      "both forms agree bit for bit: %zu compositions (both masses), %d peptides plain and with "
      "brackets (reading, both masses, every ion type)\n",
      g_formulas.size(), kPeptides);

  CSummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  stop_starter();
  remove_configuration();
  print_summary(reporter);
  return 0;
}
