// The floor of the Python module's fragments_batch: the same work in a C++ loop over the ptx
// API, single-threaded. Reads the peptides (one a line) outside the timing, then, the fastest of
// REPS repetitions, reads each over the shipped chemistry and keeps the m/z of its b and y ions
// at 1+ and 2+ in one row vector, as fragments_batch does. Prints the seconds of the fastest.
// Usage: python_fragments_floor PARAMS PEPTIDES [REPS]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "chemistry/chemistry.h"
#include "peptide/peptide.h"

namespace {

struct Row {
  int64_t seq;
  char type;
  int32_t number;
  int32_t charge;
  double mz;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: python_fragments_floor PARAMS PEPTIDES [REPS]\n");
    return 2;
  }
  const int reps = argc > 3 ? std::atoi(argv[3]) : 5;
  ptx::ConfigurationResult read = ptx::read_configuration(argv[1]);
  if (!read.ok()) return 1;
  ptx::ChemistryResult built = ptx::build_chemistry(*read.configuration, ptx::Selection());
  if (!built.ok()) return 1;
  std::vector<std::string> peptides;
  std::ifstream in(argv[2]);
  for (std::string line; std::getline(in, line);) peptides.push_back(line);
  const IonType types[] = {IonType::b, IonType::y};
  const int charges[] = {1, 2};
  double best = 1e30;
  size_t count = 0;
  for (int r = 0; r < reps; ++r) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<Row> rows;
    Peptide peptide;
    std::vector<double> masses;
    for (size_t i = 0; i < peptides.size(); ++i) {
      if (!read_peptide(*built.chemistry, peptides[i].data(), peptides[i].size(), &peptide).ok()) {
        return 1;
      }
      for (IonType type : types) {
        fragment_masses(peptide, type, false, &masses);
        for (size_t k = 0; k < masses.size(); ++k) {
          for (int z : charges) {
            rows.push_back({static_cast<int64_t>(i), static_cast<char>(type),
                            static_cast<int32_t>(k + 1), z, peptide_mz(masses[k], z)});
          }
        }
      }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (seconds < best) best = seconds;
    count = rows.size();
  }
  std::printf("%.6f %zu\n", best, count);
  return 0;
}
