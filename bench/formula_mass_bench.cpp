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
#include "shipped/reference_tables.h"
#include "summary_reporter.h"
#include "unimod_compositions.h"

namespace {

constexpr double kTargetNs = 35.0;
constexpr int kElements = 80;

using shipped::Isotope;
using shipped::kIsotopes;
using bench_compositions::compositions;
using bench_compositions::reference_residues;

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
  for (const shipped::Residue* r : reference_residues()) {
    xml += std::string("  <aa symbol=\"") + r->symbol + "\" formula=\"" + r->formula + "\"/>\n";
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

  const double mass = 1e9 * reporter.seconds("BM_FormulaMonoisotopicMass");
  const double floor = 1e9 * reporter.seconds("BM_FloorParseOnly");
  const double per_call = 1e9 * reporter.seconds("BM_ListPerCall");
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
