// The OpenMS side of bench/ions_bench.sh, timed in process: TheoreticalSpectrumGenerator's b and
// y ions at 1+ and 2+ (b1 included; no precursor peaks or meta data) of every peptide of the
// file, the sequence read included (AASequence::fromString); then the same with its H2O and NH3
// losses (add_losses). Each figure is the median of RUNS runs, in seconds of CPU time.
// Usage: openms_ions FILE [RUNS]
#include <OpenMS/CHEMISTRY/AASequence.h>
#include <OpenMS/CHEMISTRY/TheoreticalSpectrumGenerator.h>
#include <OpenMS/DATASTRUCTURES/Param.h>
#include <OpenMS/DATASTRUCTURES/String.h>
#include <OpenMS/KERNEL/MSSpectrum.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

double cpu_seconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

double run(const std::vector<std::string>& peptides, bool losses, int runs, size_t* count,
           double* sum) {
  OpenMS::TheoreticalSpectrumGenerator generator;
  OpenMS::Param p = generator.getParameters();
  p.setValue("add_b_ions", "true");
  p.setValue("add_y_ions", "true");
  p.setValue("add_first_prefix_ion", "true");
  p.setValue("add_losses", losses ? "true" : "false");
  p.setValue("add_precursor_peaks", "false");
  p.setValue("add_metainfo", "false");
  generator.setParameters(p);
  std::vector<double> times;
  for (int r = 0; r < runs; ++r) {
    const double start = cpu_seconds();
    OpenMS::PeakSpectrum spectrum;
    *sum = 0.0;
    *count = 0;
    for (const std::string& s : peptides) {
      spectrum.clear(true);
      generator.getSpectrum(spectrum, OpenMS::AASequence::fromString(OpenMS::String(s)), 1, 2);
      for (const OpenMS::Peak1D& peak : spectrum) *sum += peak.getMZ();
      *count += spectrum.size();
    }
    times.push_back(cpu_seconds() - start);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  std::vector<std::string> peptides;
  std::ifstream in(argv[1]);
  std::string line;
  while (std::getline(in, line)) peptides.push_back(line);
  size_t count = 0;
  double sum = 0.0;
  const double plain = run(peptides, false, runs, &count, &sum);
  std::printf("openms b,y 1+,2+: %zu ions, m/z sum %.6f, %.4f s\n", count, sum, plain);
  const double losses = run(peptides, true, runs, &count, &sum);
  std::printf("openms b,y 1+,2+ with H2O, NH3: %zu ions, m/z sum %.6f, %.4f s\n", count, sum,
              losses);
  return 0;
}
