// The match of a peptide's ion series against a measured spectrum.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/text_conversion.h"
#include "peptide/chemistry.h"
#include "spectrum/spectrum.h"

// Reads a match tolerance from text, matches a peptide's theoretical ions against measured peaks,
// and words the label of a peak. The value and unit from read_tolerance become the window that
// match_spectrum opens around each ion's m/z. match_spectrum fills one SpectrumMatch, and
// peak_annotation reads its labels from there, so it needs a finished match. Peaks are searched in
// m/z order but recorded under their index in the spectrum.
bool read_tolerance(const std::string& text, MatchTolerance* tolerance, std::string* why) {
  size_t end = 0;
  // A sign counts as part of the number only right after an exponent letter: "1e-3Da" gives 1e-3,
  // while "20-5ppm" stops at 20 and leaves the unit "-5ppm", which is refused.
  while (end < text.size() &&
         (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' ||
          text[end] == 'e' || text[end] == 'E' ||
          ((text[end] == '-' || text[end] == '+') && end > 0 &&
           (text[end - 1] == 'e' || text[end - 1] == 'E')))) {
    ++end;
  }
  double value = 0.0;
  const auto read = std::from_chars(text.data(), text.data() + end, value);
  std::string unit = text.substr(end);
  while (!unit.empty() && unit.front() == ' ') unit.erase(unit.begin());
  for (char& c : unit) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The conversion must use up every character scanned: "1.2.3ppm" is refused because from_chars
  // stops at the second dot.
  const bool number = end > 0 && read.ec == std::errc() && read.ptr == text.data() + end &&
                      std::isfinite(value) && value > 0.0;
  if (!number || (unit != "ppm" && unit != "da" && unit != "th")) {
    *why = "tolerance '" + printable_text(text) +
           "' is not a number above 0 followed by ppm or Da (20ppm, 0.02Da)";
    return false;
  }
  tolerance->value = value;
  // "da" and "th" both end up as an absolute width in m/z; only ppm scales with the ion.
  tolerance->ppm = unit == "ppm";
  return true;
}

PeptideError match_spectrum(const IonChemistry& chemistry, const Peptide& peptide,
                            const MeasuredSpectrum& spectrum, const IonOptions& options,
                            const MatchTolerance& tolerance, SpectrumMatch* match) {
  const std::vector<SpectrumPeak>& peaks = spectrum.peaks;
  // The results are sized and zeroed before the first refusal, so an early return leaves no values
  // of an earlier match in them.
  match->peaks.assign(peaks.size(), std::vector<PeakMatch>());
  match->total_intensity = 0.0;
  match->explained_intensity = 0.0;
  match->explained_fraction = 0.0;
  match->bonds_covered = 0;
  match->coverage = 0.0;
  const size_t n = peptide.residues.size();
  // n is unsigned, so without the test an empty peptide would wrap around instead of giving 0
  // bonds.
  match->bonds = n > 0 ? static_cast<int>(n - 1) : 0;
  match->bond_covered.assign(static_cast<size_t>(match->bonds), 0);
  if (!(std::isfinite(tolerance.value) && tolerance.value > 0.0)) {
    return refusal(PeptideStatus::kMassOutOfRange, 0, "a tolerance that is not a number above 0");
  }
  for (const SpectrumPeak& peak : peaks) {
    // A NaN m/z has no place in an ordering and would break the sort and the binary search below.
    if (!std::isfinite(peak.mz) || !std::isfinite(peak.intensity) || peak.intensity < 0.0) {
      return refusal(PeptideStatus::kMassOutOfRange, 0,
                     "a peak whose m/z or intensity is not a finite number (or is below 0)");
    }
    match->total_intensity += peak.intensity;
  }
  const PeptideError error = ion_series(chemistry, peptide, options, &match->series);
  if (!error.ok()) return error;

  // The peaks by m/z (most files give them so already).
  std::vector<uint32_t> order(peaks.size());
  // order[i] is the spectrum index of the i-th peak by m/z; it leads from a search position back
  // to the caller's peak.
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  bool sorted = true;
  for (size_t i = 1; i < peaks.size() && sorted; ++i) sorted = peaks[i - 1].mz <= peaks[i].mz;
  if (!sorted) {
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return peaks[a].mz < peaks[b].mz; });
  }
  std::vector<double> mz(peaks.size());
  for (size_t i = 0; i < order.size(); ++i) mz[i] = peaks[order[i]].mz;

  const IonList& ions = match->series.ions;
  for (size_t k = 0; k < ions.size(); ++k) {
    const double theoretical = ions[k].mz;
    // At m/z 500, 20 ppm gives 500 * 20 * 1e-6 = 0.01, a window from 499.99 to 500.01 with both
    // ends included.
    const double width = tolerance.ppm ? theoretical * tolerance.value * 1e-6 : tolerance.value;
    size_t at = static_cast<size_t>(std::lower_bound(mz.begin(), mz.end(), theoretical - width) -
                                    mz.begin());
    size_t best = peaks.size();
    for (; at < mz.size() && mz[at] <= theoretical + width; ++at) {
      const size_t peak = order[at];
      // peaks.size() is no valid index and stands for no peak found yet.
      if (best == peaks.size()) {
        best = peak;
        continue;
      }
      const double a = peaks[peak].intensity, b = peaks[best].intensity;
      // The most intense peak in the window wins, even over a closer one; distance decides only
      // between equal intensities, and a full tie keeps the peak of lower m/z.
      if (a > b || (a == b && std::fabs(peaks[peak].mz - theoretical) <
                                  std::fabs(peaks[best].mz - theoretical))) {
        best = peak;
      }
    }
    if (best == peaks.size()) continue;
    PeakMatch found;
    found.ion = static_cast<int>(k);
    found.error_mz = peaks[best].mz - theoretical;
    found.error_ppm = found.error_mz / theoretical * 1e6;
    match->peaks[best].push_back(found);
    const TheoreticalIon& ion = ions[k];
    // Bonds count from the b end: with n = 5, b2 and y3 (5 - 3) both mean bond 2, which is counted
    // once. Other ion types leave bond at 0 and cover nothing.
    if (ion.kind == IonKind::kFragment && ion.loss[0] < 0 && n > 1) {
      size_t bond = 0;
      if (ion.type == IonType::b) bond = static_cast<size_t>(ion.number);
      if (ion.type == IonType::y) bond = n - static_cast<size_t>(ion.number);
      if (bond >= 1 && bond <= n - 1 && !match->bond_covered[bond - 1]) {
        match->bond_covered[bond - 1] = 1;
        ++match->bonds_covered;
      }
    }
  }
  // Summed by peak rather than by match, so a peak shared by several ions adds its intensity once.
  for (size_t i = 0; i < peaks.size(); ++i) {
    if (!match->peaks[i].empty()) match->explained_intensity += peaks[i].intensity;
  }
  if (match->total_intensity > 0.0) {
    match->explained_fraction = match->explained_intensity / match->total_intensity;
  }
  if (match->bonds > 0) {
    match->coverage = static_cast<double>(match->bonds_covered) / match->bonds;
  }
  return PeptideError();
}

// Gives one name/error entry per matched ion, joined by commas, or "?" for an unmatched peak or an
// index past the end.
std::string peak_annotation(const SpectrumMatch& match, size_t peak, bool error_in_ppm) {
  if (peak >= match.peaks.size() || match.peaks[peak].empty()) return "?";
  std::string text;
  char error[64];
  for (const PeakMatch& found : match.peaks[peak]) {
    if (!text.empty()) text += ',';
    append_ion_name(match.series, match.series.ions[static_cast<size_t>(found.ion)], &text);
    if (error_in_ppm) {
      std::snprintf(error, sizeof error, "/%.1fppm", found.error_ppm);
    } else {
      std::snprintf(error, sizeof error, "/%.4f", found.error_mz);
    }
    // A rounded -0 is written as 0.
    std::string shown = error;
    // An error of -0.04 ppm prints as "/-0.0ppm"; with no digit from 1 to 9 it loses the sign,
    // while "/-0.3ppm" keeps it.
    if (shown.compare(0, 3, "/-0") == 0 && shown.find_first_of("123456789") == std::string::npos) {
      shown.erase(1, 1);
    }
    text += shown;
  }
  return text;
}
