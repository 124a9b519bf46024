// The candidate index against a plain binary search over the same sorted masses, in one program
// on one core: the generated proteome of bench/digest_bench.sh (20,000 proteins, about 11
// million residues, bench/proteome_generator.h) digested with Trypsin, 2 missed cleavages,
// lengths 7 to 40, under the shipped configuration with the variable modifications
// Oxidation (M) and Phospho (STY), at most 2 a peptide. 1,000,000 observed m/z at charges 2 and
// 3 (drawn from the index's own entries, moved by up to 20 ppm, and a fifth between them) are
// queried at 10 ppm:
//   BM_CandidateIndex  CandidateIndex::query: each query's candidates, each with its m/z and
//                      its error in ppm, checked against the tolerance exactly
//   BM_BinarySearch    std::lower_bound over CandidateIndex::masses() for the same mass window,
//                      each query's entries collected as indexes
// Target: the index at most 2 x the binary search. Before timing, both are checked to give the
// same entries for every query. The index's build time and memory are printed first.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "digestion/digestion.h"
#include "peptide/peptide.h"
#include "proteome_generator.h"
#include "summary_reporter.h"

namespace {

constexpr int kProteins = 20000;
constexpr size_t kQueries = 1000000;
constexpr double kPpm = 10.0;

struct Query {
  double mz;
  int charge;
};

std::unique_ptr<ptx::CandidateIndex> g_index;
std::vector<Query> g_queries;

uint64_t g_state = 0x2545F4914F6CDD1Dull;
uint64_t next_random() {
  uint64_t z = (g_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
double unit_random() { return static_cast<double>(next_random() >> 11) / 9007199254740992.0; }

// The mass window of a query as the index reads it, without its exact check: the plain search.
void plain_search(const std::vector<double>& masses, const Query& q, std::vector<uint32_t>* out) {
  out->clear();
  const double e = kPpm * 1e-6, z = q.charge;
  const double low = ((q.mz / (1.0 + e)) * z - z * kProtonMass) * (1.0 - 1e-12) - 1e-9;
  const double high = ((q.mz / (1.0 - e)) * z - z * kProtonMass) * (1.0 + 1e-12) + 1e-9;
  auto it = std::lower_bound(masses.begin(), masses.end(), low);
  for (; it != masses.end() && *it <= high; ++it) out->push_back(static_cast<uint32_t>(it - masses.begin()));
}

void BM_CandidateIndex(benchmark::State& state) {
  const ptx::Tolerance tolerance{kPpm, true};
  std::vector<ptx::Candidate> found;
  size_t candidates = 0;
  for (auto _ : state) {
    candidates = 0;
    for (const Query& q : g_queries) {
      g_index->query(q.mz, q.charge, tolerance, &found);
      candidates += found.size();
      benchmark::DoNotOptimize(found.data());
    }
  }
  state.counters["candidates"] = static_cast<double>(candidates);
}
BENCHMARK(BM_CandidateIndex)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BinarySearch(benchmark::State& state) {
  std::vector<uint32_t> found;
  size_t entries = 0;
  for (auto _ : state) {
    entries = 0;
    for (const Query& q : g_queries) {
      plain_search(g_index->masses(), q, &found);
      entries += found.size();
      benchmark::DoNotOptimize(found.data());
    }
  }
  state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_BinarySearch)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const ptx::ConfigurationResult read = ptx::read_configuration(PTX_SHIPPED_PARAMS);
  if (!read.ok()) return 1;
  ptx::Selection selection;
  selection.variable = {"Oxidation (M)", "Phospho (STY)"};
  selection.mode = "variable";
  const ptx::ChemistryResult built = ptx::build_chemistry(*read.configuration, selection);
  if (!built.ok()) return 1;

  std::vector<ptx::Protein> proteins(kProteins);
  bench_proteome::Generator generator;
  size_t residues = 0;
  for (ptx::Protein& p : proteins) {
    generator.next_protein(&p.accession, &p.sequence);
    residues += p.sequence.size();
  }
  ptx::DigestOptions options;
  options.missed_cleavages = 2;
  options.min_length = 7;
  options.max_length = 40;
  const auto start = std::chrono::steady_clock::now();
  ptx::CandidateIndexResult index = ptx::build_candidate_index(*built.chemistry, proteins, options, 2);
  const double build_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!index.ok()) {
    std::fprintf(stderr, "%s\n", index.error.c_str());
    return 1;
  }
  g_index = std::move(index.index);
  std::printf("%d proteins, %zu residues: %zu entries (forms of at most 2 of Oxidation (M), "
              "Phospho (STY)), built in %.2f s, %.1f MiB (%.1f bytes an entry)\n",
              kProteins, residues, g_index->size(), build_seconds,
              static_cast<double>(g_index->memory_bytes()) / (1 << 20),
              static_cast<double>(g_index->memory_bytes()) / static_cast<double>(g_index->size()));

  // Four queries in five from an entry's m/z moved by up to 20 ppm, one anywhere in the range.
  const std::vector<double>& masses = g_index->masses();
  for (size_t i = 0; i < kQueries; ++i) {
    const int charge = 2 + static_cast<int>(next_random() % 2);
    double mz;
    if (i % 5 != 4) {
      const double mass = masses[next_random() % masses.size()];
      mz = peptide_mz(mass, charge) * (1.0 + (unit_random() * 40.0 - 20.0) * 1e-6);
    } else {
      mz = 400.0 + unit_random() * 1200.0;
    }
    g_queries.push_back({mz, charge});
  }
  // Both give the same entries, the index's exact check aside (it may drop an entry the wider
  // window holds, never add one).
  std::vector<ptx::Candidate> found;
  std::vector<uint32_t> plain;
  size_t dropped = 0;
  for (const Query& q : g_queries) {
    g_index->query(q.mz, q.charge, ptx::Tolerance{kPpm, true}, &found);
    plain_search(masses, q, &plain);
    size_t k = 0;
    for (const ptx::Candidate& c : found) {
      while (k < plain.size() && plain[k] != c.entry) ++k, ++dropped;
      if (k == plain.size()) {
        std::fprintf(stderr, "the index found an entry the plain search did not\n");
        return 1;
      }
      ++k;
    }
    dropped += plain.size() - k;
  }
  std::printf("both searches agree on %zu queries (%zu entries of the wider window outside "
              "10 ppm)\n", g_queries.size(), dropped);

  CSummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double index_time = reporter.seconds("BM_CandidateIndex");
  const double plain_time = reporter.seconds("BM_BinarySearch");
  std::printf("candidate index %.1f ms, binary search %.1f ms for %zu queries: ratio %.2f "
              "(target <= 2)\n",
              index_time * 1e3, plain_time * 1e3, kQueries, index_time / plain_time);
  return 0;
}
