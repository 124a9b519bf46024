// The ion series and spectrum annotation, timed in process (the OpenMS side is
// bench/openms_ions.cpp; bench/ions_bench.sh runs both and gives the ratios).
//
//   ion_series_bench PARAMS_DIR PEPTIDES_FILE MGF_OUT [RUNS]
//
// 1. b and y at 1+ and 2+ of every peptide of the file (one a line), the sequence read
//    included (ion_series over the text and a built chemistry's ion chemistry, as pxchem
//    fragments makes its series: plain letters read and their ions made in one pass, anything
//    else read_peptide and then ion_series); then the same with H2O and NH3 losses
//    (LossChoice::kStandard, one loss an ion), which reads each sequence in full first.
// 2. 10,000 spectra of 200 peaks made from the first 10,000 peptides (their b and y ions at 1+
//    with a known error, the rest noise), written to MGF_OUT; then read_mgf_file alone against
//    read_mgf_file followed by the annotation of every spectrum by its peptide, one core.
// Each figure is the median of RUNS runs (default 5), in seconds of CPU time; the m/z sums are
// printed so that the work cannot be left out.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ptxcommon.h"

namespace {

double cpu_seconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

template <typename Work>
double median_time(int runs, Work&& work, double* checksum) {
  std::vector<double> times;
  for (int r = 0; r < runs; ++r) {
    const double start = cpu_seconds();
    *checksum = work();
    times.push_back(cpu_seconds() - start);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

uint64_t state = 0x5EED5EEDu;
double uniform() {  // splitmix64 in [0, 1)
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) / 9007199254740992.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: ion_series_bench PARAMS_DIR PEPTIDES_FILE MGF_OUT [RUNS]\n");
    return 2;
  }
  const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 5;
  const ptx::ConfigurationResult read = ptx::read_configuration(argv[1]);
  if (!read.ok()) {
    std::fprintf(stderr, "cannot read the configuration in %s\n", argv[1]);
    return 1;
  }
  const ptx::ChemistryResult built = ptx::build_chemistry(*read.configuration, ptx::Selection());
  if (!built.ok()) {
    std::fprintf(stderr, "the chemistry does not build\n");
    return 1;
  }
  const std::shared_ptr<const IonChemistry> ions = ion_chemistry(built.chemistry);
  std::vector<std::string> peptides;
  {
    std::ifstream in(argv[2]);
    std::string line;
    while (std::getline(in, line)) peptides.push_back(line);
  }
  std::printf("peptides: %zu\n", peptides.size());

  IonOptions plain;
  plain.types = {IonType::b, IonType::y};
  plain.charges = {1, 2};
  IonOptions losses = plain;
  losses.losses = LossChoice::kStandard;
  // Every ion's m/z is summed, as on the OpenMS side; into four running sums, so that the sum
  // is not one chain of additions each waiting for the last (the harness's time, not the
  // library's).
  auto series_of = [&](const IonOptions& options, size_t* count) {
    return [&, count]() {
      IonSeries series;
      double sums[4] = {0.0, 0.0, 0.0, 0.0};
      *count = 0;
      for (const std::string& s : peptides) {
        if (!ion_series(*ions, s.data(), s.size(), options, &series).ok()) std::exit(4);
        const size_t made = series.ions.size();
        size_t i = 0;
        for (; i + 4 <= made; i += 4) {
          for (int j = 0; j < 4; ++j) sums[j] += series.ions[i + j].mz;
        }
        for (; i < made; ++i) sums[0] += series.ions[i].mz;
        *count += made;
      }
      return (sums[0] + sums[1]) + (sums[2] + sums[3]);
    };
  };
  double checksum = 0.0;
  size_t count = 0;
  const double t_plain = median_time(runs, series_of(plain, &count), &checksum);
  std::printf("ions b,y 1+,2+: %zu ions, m/z sum %.6f, %.4f s\n", count, checksum, t_plain);
  const double t_losses = median_time(runs, series_of(losses, &count), &checksum);
  std::printf("ions b,y 1+,2+ with H2O, NH3: %zu ions, m/z sum %.6f, %.4f s\n", count, checksum,
              t_losses);

  // The spectra: b and y at 1+ of each peptide with errors of up to 5 ppm, filled up to 200
  // peaks with noise, in m/z order.
  const size_t spectra = std::min<size_t>(10000, peptides.size());
  {
    std::string mgf = "# made by ion_series_bench\nCHARGE=2+\n";
    IonOptions by = plain;
    by.charges = {1};
    Peptide peptide;
    IonSeries series;
    char line[128];
    for (size_t i = 0; i < spectra; ++i) {
      read_peptide(*built.chemistry, peptides[i].data(), peptides[i].size(), &peptide);
      ion_series(*ions, peptide, by, &series);
      std::vector<SpectrumPeak> peaks;
      for (const TheoreticalIon& ion : series.ions) {
        if (peaks.size() >= 200) break;
        peaks.push_back({ion.mz * (1.0 + (uniform() - 0.5) * 1e-5), 100.0 + 1000.0 * uniform()});
      }
      while (peaks.size() < 200) peaks.push_back({100.0 + 1900.0 * uniform(), 50.0 * uniform()});
      std::sort(peaks.begin(), peaks.end(),
                [](const SpectrumPeak& a, const SpectrumPeak& b) { return a.mz < b.mz; });
      std::snprintf(line, sizeof line, "BEGIN IONS\nTITLE=spectrum %zu\nPEPMASS=%.6f 1000\n", i,
                    peptide_mz(peptide_mass(peptide, false), 2));
      mgf += line;
      for (const SpectrumPeak& p : peaks) {
        std::snprintf(line, sizeof line, "%.5f %.2f\n", p.mz, p.intensity);
        mgf += line;
      }
      mgf += "END IONS\n";
    }
    std::ofstream out(argv[3], std::ios::binary);
    out << mgf;
  }
  const std::string path = argv[3];
  size_t read_count = 0;
  const double t_read = median_time(runs, [&]() {
    const MgfReading reading = read_mgf_file(path);
    read_count = reading.spectra.size();
    double sum = 0.0;
    for (const MeasuredSpectrum& s : reading.spectra) sum += s.peaks.back().mz;
    return sum;
  }, &checksum);
  std::printf("read the MGF alone: %zu spectra, %.4f s\n", read_count, t_read);
  IonOptions annotate;
  annotate.types = {IonType::b, IonType::y};
  MatchTolerance tolerance;
  tolerance.value = 20.0;
  size_t explained = 0;
  const double t_annotate = median_time(runs, [&]() {
    const MgfReading reading = read_mgf_file(path);
    Peptide peptide;
    SpectrumMatch match;
    double sum = 0.0;
    explained = 0;
    for (size_t i = 0; i < reading.spectra.size(); ++i) {
      const MeasuredSpectrum& s = reading.spectra[i];
      if (!read_peptide(*built.chemistry, peptides[i].data(), peptides[i].size(), &peptide).ok()) {
        std::exit(5);
      }
      annotate.precursor_charges = s.charges;
      if (!match_spectrum(*ions, peptide, s, annotate, tolerance, &match).ok()) std::exit(6);
      sum += match.explained_fraction;
      for (const auto& p : match.peaks) explained += p.empty() ? 0 : 1;
    }
    return sum;
  }, &checksum);
  std::printf("read and annotate: %zu peaks explained, mean explained intensity %.4f, %.4f s\n",
              explained, checksum / static_cast<double>(spectra), t_annotate);
  std::printf("annotation ratio (read and annotate / read alone): %.2f\n", t_annotate / t_read);
  return 0;
}
