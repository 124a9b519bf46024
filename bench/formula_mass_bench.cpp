// Weighing Unimod-style compositions: formula_monoisotopic_mass over a few hundred distinct
// compositions of 4 to 6 terms (every residue combined with every common modification), with
// an 80-element table built from a pxconfig.xml of its own: the elements of the isotope
// reference (natural elements and the four single-isotope labels) and placeholder elements.
//
// Besides the mass itself the run measures, over the same compositions:
//   floor:    parse_formula into a term list on the stack (reading the text, no lookup, no sum);
//   per-call: formula_to_multiplier_list, the sum over the whole table and checked_free, the
//             route that allocates a list on every call.
// and prints the mass's time against the target and as a ratio to the floor.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "chemconfig/element_table.h"
#include "common/fatal_error.h"
#include "common/settings.h"
#include "formula/formula.h"

namespace {

constexpr double kTargetNs = 100.0;
constexpr int kElements = 80;

struct Isotope {
  const char* symbol;
  double mass;
  double abundance;
};

// The isotope reference, most abundant isotope first per element.
const Isotope kIsotopes[] = {
    {"H", 1.00782503223, 0.999885}, {"H", 2.01410177812, 0.000115}, {"C", 12.0000000, 0.9893},
    {"C", 13.00335483507, 0.0107},  {"N", 14.00307400443, 0.99636}, {"N", 15.00010889888, 0.00364},
    {"O", 15.99491461957, 0.99757}, {"O", 17.99915961286, 0.00205}, {"O", 16.99913175650, 0.00038},
    {"S", 31.9720711744, 0.9499},   {"S", 33.967867004, 0.0425},    {"S", 32.9714589098, 0.0075},
    {"S", 35.96708071, 0.0001},     {"P", 30.97376199842, 1},       {"Se", 79.9165213, 0.49607},
    {"Se", 77.9173091, 0.23772},    {"Se", 75.9192136, 0.09366},    {"Se", 81.9166994, 0.08731},
    {"Se", 76.9199140, 0.07635},    {"Se", 73.9224764, 0.00889},    {"Na", 22.9897692809, 1.0},
    {"K", 38.96370668, 0.932581},   {"K", 40.96182576, 0.067302},   {"K", 39.96399848, 0.000117},
    {"Cl", 34.96885268, 0.7576},    {"Cl", 36.96590259, 0.2424},    {"Ca", 39.96259098, 0.96941},
    {"Ca", 43.9554818, 0.02086},    {"Ca", 41.95861801, 0.00647},   {"Ca", 47.952534, 0.00187},
    {"Ca", 42.9587666, 0.00135},    {"Ca", 45.9536926, 4e-05},      {"Mg", 23.985042, 0.7899},
    {"Mg", 25.982593, 0.1101},      {"Mg", 24.985837, 0.1},         {"Fe", 55.9349375, 0.91754},
    {"Fe", 53.9396105, 0.05845},    {"Fe", 56.9353940, 0.021191},   {"Fe", 57.9332756, 0.002819},
    {"Cu", 62.929601, 0.6917},      {"Cu", 64.927794, 0.3083},      {"Zn", 63.929147, 0.4863},
    {"Zn", 65.926037, 0.279},       {"Zn", 67.924848, 0.1875},      {"Zn", 66.927131, 0.041},
    {"Zn", 69.925325, 0.0062},      {"Li", 7.016004, 0.9241},       {"Li", 6.015122, 0.0759},
    {"F", 18.99840322, 1.0},        {"Br", 78.9183371, 0.5069},     {"Br", 80.9162906, 0.4931},
    {"I", 126.904473, 1.0},         {"Hg", 201.9706430, 0.2986},    {"Hg", 199.9683260, 0.231},
    {"Hg", 198.9682799, 0.1687},    {"Hg", 200.9703023, 0.1318},    {"Hg", 197.9667690, 0.0997},
    {"Hg", 203.9734939, 0.0687},    {"Hg", 195.965833, 0.0015},     {"Cx", 13.00335483507, 1},
    {"Nx", 15.00010889888, 1},      {"Ox", 17.99915961286, 1},      {"Hx", 2.01410177812, 1},
};

// The residue formulas of the residue reference.
const char* const kResidues[][2] = {
    {"A", "C3 H5 N1 O1"},  {"C", "C3 H5 N1 O1 S1"}, {"D", "C4 H5 N1 O3"},    {"E", "C5 H7 N1 O3"},
    {"F", "C9 H9 N1 O1"},  {"G", "C2 H3 N1 O1"},    {"H", "C6 H7 N3 O1"},    {"I", "C6 H11 N1 O1"},
    {"K", "C6 H12 N2 O1"}, {"L", "C6 H11 N1 O1"},   {"M", "C5 H9 N1 O1 S1"}, {"N", "C4 H6 N2 O2"},
    {"P", "C5 H7 N1 O1"},  {"Q", "C5 H8 N2 O2"},    {"R", "C6 H12 N4 O1"},   {"S", "C3 H5 N1 O2"},
    {"T", "C4 H7 N1 O2"},  {"V", "C5 H9 N1 O1"},    {"W", "C11 H10 N2 O1"},  {"Y", "C9 H9 N1 O2"},
    {"o", "C4 H5 N1 O1"},
};

// The compositions of the modification reference.
const char* const kModifications[] = {
    "H3 C2 N1 O1",
    "O1",
    "H1 O3 P1",
    "H2 C2 O1",
    "H1 N1 O-1",
    "H-1 N-1 O1",
    "H-3 N-1",
    "H-2 O-1",
    "H2 C1",
    "H4 C2",
    "H6 C3",
    "C1 O1",
    "H1 C1 N1 O1",
    "H5 C3 N1 O1",
    "H-1 N1 O2",
    "O3 S1",
    "C-6 Cx6",
    "C-6 Cx6 N-2 Nx2",
    "C-6 Cx6 N-4 Nx4",
    "H-4 Hx4",
    "O-2 Ox2",
    "H20 C8 Cx4 N1 Nx1 O2",
    "H12 C4 Cx3 N1 Nx1 O1",
    "H6 C4 N2 O2",
    "H-3 N-1",
    "H-2 O-1",
    "H2 C2 O2",
    "C2 O1",
    "H-9 C-5 N-1 O-1 S-1",
    "H-1 Na1",
    "H14 C10 N2 O2 S1",
    "H13 C8 N1 O5",
    "H10 C6 O5",
};

// The element order of the file: the placeholders are spread between the reference elements,
// so that the symbols a formula names sit all over the table.
std::vector<std::string> table_symbols(const std::vector<std::string>& reference) {
  // Two-letter symbols no reference element has: a symbol defined twice is refused.
  const std::set<std::string> taken(reference.begin(), reference.end());
  std::vector<std::string> placeholders;
  for (char a = 'Q'; static_cast<int>(reference.size() + placeholders.size()) < kElements; ++a) {
    for (char b = 'a';
         b <= 'z' && static_cast<int>(reference.size() + placeholders.size()) < kElements; b += 2) {
      const std::string symbol{a, b};
      if (taken.count(symbol) == 0) placeholders.push_back(symbol);
    }
  }
  std::vector<std::string> order;
  size_t p = 0;
  for (size_t r = 0; r < reference.size(); ++r) {
    for (int k = 0; k < 2 && p < placeholders.size(); ++k) order.push_back(placeholders[p++]);
    order.push_back(reference[r]);
  }
  while (p < placeholders.size()) order.push_back(placeholders[p++]);
  return order;
}

std::string configuration_xml() {
  std::vector<std::string> reference;
  std::map<std::string, std::vector<const Isotope*>> isotopes;
  for (const Isotope& i : kIsotopes) {
    if (isotopes[i.symbol].empty()) reference.push_back(i.symbol);
    isotopes[i.symbol].push_back(&i);
  }
  std::string xml = "<?xml version=\"1.0\"?>\n<pxconfig>\n<elements>\n";
  int placeholder = 0;
  char line[256];
  for (const std::string& symbol : table_symbols(reference)) {
    xml += "  <element symbol=\"" + symbol + "\" valency=\"1\">";
    auto found = isotopes.find(symbol);
    if (found != isotopes.end()) {
      for (const Isotope* i : found->second) {
        std::snprintf(line, sizeof line, "<isotope mass=\"%.11f\" abund=\"%g\"/>", i->mass,
                      i->abundance);
        xml += line;
      }
    } else {
      ++placeholder;
      std::snprintf(line, sizeof line, "<isotope mass=\"%.6f\" abund=\"1\"/>",
                    200.0 + 1.37 * placeholder);
      xml += line;
    }
    xml += "</element>\n";
  }
  xml += "</elements>\n<aminoAcids>\n";
  for (const auto& r : kResidues) {
    xml += std::string("  <aa symbol=\"") + r[0] + "\" formula=\"" + r[1] + "\"/>\n";
  }
  xml += "</aminoAcids>\n</pxconfig>\n";
  return xml;
}

char g_config_dir[] = "/tmp/formula_mass_bench.XXXXXX";

// A parameters directory of our own with the benchmark's configuration.
void install_configuration() {
  char* dir = g_config_dir;
  if (mkdtemp(dir) == nullptr) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  const std::string path = std::string(dir) + "/pxconfig.xml";
  FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) {
    std::perror(path.c_str());
    std::exit(2);
  }
  const std::string xml = configuration_xml();
  std::fwrite(xml.data(), 1, xml.size(), f);
  std::fclose(f);
  put_params_dir(dir);
}

int term_count(const char* formula) {
  int terms = 0, chars = 0;
  measure_formula(formula, &terms, &chars);
  return terms;
}

// Every residue combined with every modification: the distinct results of 4 to 6 terms.
std::vector<std::string> compositions() {
  std::set<std::string> seen;
  std::vector<std::string> out;
  for (const auto& r : kResidues) {
    for (const char* m : kModifications) {
      const std::string sum = combine_formulas(r[1], m);
      const int n = term_count(sum.c_str());
      if (n >= 4 && n <= 6 && seen.insert(sum).second) out.push_back(sum);
    }
  }
  return out;
}

std::vector<std::string> g_formulas;

double full_list_mass(const char* formula) {
  int* list = formula_to_multiplier_list(formula);
  double sum = 0.0;
  for (int i = 0; i < formula_elements.count; ++i) {
    sum += static_cast<double>(list[i]) * formula_elements.monoisotopic_mass[i];
  }
  checked_free(list, "formula_mass_bench");
  return sum;
}

void BM_FormulaMonoisotopicMass(benchmark::State& state) {
  size_t i = 0;
  const size_t n = g_formulas.size();
  for (auto _ : state) {
    benchmark::DoNotOptimize(formula_monoisotopic_mass(g_formulas[i].c_str()));
    if (++i == n) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FloorParseOnly(benchmark::State& state) {
  size_t i = 0;
  const size_t n = g_formulas.size();
  char names[64];
  char* symbols[8];
  int counts[8];
  int terms = 0;
  for (auto _ : state) {
    parse_formula(g_formulas[i].c_str(), names, symbols, counts, &terms);
    benchmark::DoNotOptimize(counts);
    benchmark::ClobberMemory();
    if (++i == n) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ListPerCall(benchmark::State& state) {
  size_t i = 0;
  const size_t n = g_formulas.size();
  for (auto _ : state) {
    benchmark::DoNotOptimize(full_list_mass(g_formulas[i].c_str()));
    if (++i == n) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_FormulaMonoisotopicMass);
BENCHMARK(BM_FloorParseOnly);
BENCHMARK(BM_ListPerCall);

// Keeps the time per call of each benchmark for the summary.
class CSummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.iterations > 0) {
        ns_[run.benchmark_name()] =
            run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double ns(const std::string& name) const {
    auto found = ns_.find(name);
    return found == ns_.end() ? NAN : found->second;
  }

 private:
  std::map<std::string, double> ns_;
};

}  // namespace

int main(int argc, char** argv) {
  install_configuration();
  g_formulas = compositions();
  // Load the configuration and check the route against the full list before timing it.
  for (const std::string& f : g_formulas) {
    const double fast = formula_monoisotopic_mass(f.c_str());
    const double full = full_list_mass(f.c_str());
    if (std::memcmp(&fast, &full, sizeof fast) != 0) {
      std::fprintf(stderr, "mass of '%s' differs from the full list: %.17g vs %.17g\n", f.c_str(),
                   fast, full);
      return 1;
    }
  }
  // Loaded: the configuration file has done its work.
  std::remove((std::string(g_config_dir) + "/pxconfig.xml").c_str());
  rmdir(g_config_dir);
  if (formula_elements.count != kElements) {
    std::fprintf(stderr, "the table has %d elements, not %d\n", formula_elements.count, kElements);
    return 1;
  }
  std::printf("%zu distinct compositions of 4 to 6 terms, %d elements in the table\n",
              g_formulas.size(), formula_elements.count);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  CSummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double mass = reporter.ns("BM_FormulaMonoisotopicMass");
  const double floor = reporter.ns("BM_FloorParseOnly");
  const double per_call = reporter.ns("BM_ListPerCall");
  if (!std::isnan(mass)) {
    std::printf("\nformula_monoisotopic_mass: %.1f ns per composition (target %.0f ns: %s)\n", mass,
                kTargetNs, mass <= kTargetNs ? "met" : "MISSED");
    if (!std::isnan(floor))
      std::printf("  %.2f x the floor (parse only, %.1f ns)\n", mass / floor, floor);
    if (!std::isnan(per_call)) {
      std::printf("  %.2f x faster than a list per call (%.1f ns)\n", per_call / mass, per_call);
    }
  }
  return 0;
}
