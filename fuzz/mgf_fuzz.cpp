// libFuzzer target over read_mgf and match_spectrum: arbitrary bytes read as an MGF file, then
// every spectrum read (the first 8) annotated by a phosphopeptide over the shipped chemistry.
// Checked: what is read is what the reader promises (peaks of finite m/z above 0 and intensity
// of 0 or more, charges from 1, problems and blocks at lines of the text), and every annotation
// stays in range (an ion of the series, a peak explaining at most all the intensity). A failure
// aborts, so that libFuzzer records the input.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "ptxcommon.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "mgf_fuzz: %s\n", what);
  std::abort();
}

struct Setup {
  std::shared_ptr<const ptx::Chemistry> chemistry;
  std::shared_ptr<const IonChemistry> ions;
  Peptide peptide;
};

const Setup& setup() {
  static const Setup s = [] {
    Setup made;
    const ptx::ConfigurationResult read = ptx::read_configuration(PTX_SHIPPED_PARAMS);
    if (!read.ok()) fail("the shipped configuration does not read");
    made.chemistry = ptx::build_chemistry(*read.configuration, ptx::Selection()).chemistry;
    if (made.chemistry == nullptr) fail("the shipped chemistry does not build");
    made.ions = ion_chemistry(made.chemistry);
    const char sequence[] = "PEPS[Phospho]TM[Oxidation]K";
    if (!read_peptide(*made.chemistry, sequence, sizeof sequence - 1, &made.peptide).ok()) {
      fail("the peptide does not read");
    }
    return made;
  }();
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  size_t lines = 1;
  for (size_t i = 0; i < size; ++i) lines += text[i] == '\n' ? 1 : 0;
  const MgfReading reading = read_mgf(text, size);
  for (const MgfProblem& problem : reading.problems) {
    if (problem.line < 1 || problem.line > lines) fail("a problem outside the text's lines");
    if (problem.message.empty()) fail("a problem without a message");
  }
  const Setup& s = setup();
  size_t annotated = 0;
  for (const MeasuredSpectrum& spectrum : reading.spectra) {
    if (spectrum.line < 1 || spectrum.line > lines) fail("a block outside the text's lines");
    for (const SpectrumPeak& peak : spectrum.peaks) {
      if (!std::isfinite(peak.mz) || !(peak.mz > 0.0)) fail("a peak m/z that is not above 0");
      if (!std::isfinite(peak.intensity) || peak.intensity < 0.0) fail("a bad intensity");
    }
    for (int z : spectrum.charges) {
      if (z < 1) fail("a charge below 1");
    }
    if (annotated++ >= 8) continue;
    IonOptions options;
    options.losses = LossChoice::kAll;
    options.immonium = true;
    options.precursor = true;
    if (!spectrum.charges.empty()) options.precursor_charges = {spectrum.charges[0] % 8 + 1};
    MatchTolerance tolerance;
    tolerance.value = 50.0;
    SpectrumMatch match;
    if (!match_spectrum(*s.ions, s.peptide, spectrum, options, tolerance, &match).ok()) {
      fail("a spectrum read is refused");
    }
    if (match.peaks.size() != spectrum.peaks.size()) fail("annotations for other peaks");
    for (size_t i = 0; i < match.peaks.size(); ++i) {
      for (const PeakMatch& m : match.peaks[i]) {
        if (m.ion < 0 || static_cast<size_t>(m.ion) >= match.series.ions.size()) {
          fail("an annotation of no ion");
        }
      }
      peak_annotation(match, i, (i & 1) != 0);
    }
    if (match.explained_intensity > match.total_intensity * (1 + 1e-12)) {
      fail("more intensity explained than there is");
    }
    if (match.bonds_covered > match.bonds) fail("more bonds covered than there are");
  }
  return 0;
}
