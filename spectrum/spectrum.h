// Measured spectra and their annotation: MGF files read as user input, and the match of a
// peptide's ion series against a spectrum.
//
// MGF: global KEY=VALUE lines before the first block; blocks from "BEGIN IONS" to "END IONS"
// holding TITLE, PEPMASS (m/z, with or without an intensity), CHARGE ("2+", "2", "2+ and 3+",
// "2+,3+"), RTINSECONDS, SCANS and any other key (kept as read, ignored), and peak lines of m/z
// and intensity (separated by spaces or tabs; a third column, the peak's charge, is ignored).
// Lines starting with '#' (or ';' or '!') are comments; blank lines are skipped; "\r\n" line
// ends are read as "\n". A global CHARGE stands for a block's own when the block has none.
//
// A fault never stops the reading: a malformed line in a block (a peak that is not two finite
// numbers of which the intensity is not negative, a PEPMASS or CHARGE that does not read) drops
// the block, reported at that line; a block without its END IONS (the file ends, or another
// BEGIN IONS comes first) is dropped and reported at its BEGIN IONS; a line outside a block that
// is neither a comment nor KEY=VALUE is reported and skipped. The other blocks are read on.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "peptide/ion_series.h"
#include "peptide/peptide.h"

struct SpectrumPeak {
  double mz = 0.0;
  double intensity = 0.0;
};

struct MeasuredSpectrum {
  std::string title;
  bool has_precursor = false;
  double precursor_mz = 0.0;
  double precursor_intensity = 0.0;  // 0 when PEPMASS gives none
  std::vector<int> charges;          // as CHARGE lists them (or the global CHARGE); may be empty
  bool has_retention_time = false;
  double retention_time = 0.0;       // seconds
  std::string scans;
  std::vector<std::pair<std::string, std::string>> other;  // any other key, as read
  std::vector<SpectrumPeak> peaks;   // in file order
  size_t line = 0;                   // the BEGIN IONS line, from 1
};

// One fault met while reading: its line (from 1; 0 for the file itself) and what is wrong.
struct MgfProblem {
  size_t line = 0;
  std::string message;
};

struct MgfReading {
  std::vector<MeasuredSpectrum> spectra;
  std::vector<std::pair<std::string, std::string>> globals;
  std::vector<MgfProblem> problems;
};

// Reads MGF text (length bytes; NUL bytes are malformed text, never an end).
MgfReading read_mgf(const char* text, size_t length);
// Reads the file at path; a file that cannot be read is one problem at line 0.
MgfReading read_mgf_file(const std::string& path);

// ---- Matching -------------------------------------------------------------------------------

// A tolerance around a theoretical m/z: value ppm of it, or value Th.
struct MatchTolerance {
  double value = 20.0;
  bool ppm = true;
};

// Reads "20ppm", "20 ppm", "0.02Da", "0.02 Da", "0.02Th" (case of the unit ignored) into
// *tolerance; false with *why for anything else, or a value that is not a finite number above 0.
bool read_tolerance(const std::string& text, MatchTolerance* tolerance, std::string* why);

// One ion a peak explains: its index in the series, and observed minus theoretical m/z.
struct PeakMatch {
  int ion = 0;
  double error_mz = 0.0;
  double error_ppm = 0.0;  // relative to the theoretical m/z
};

struct SpectrumMatch {
  IonSeries series;
  std::vector<std::vector<PeakMatch>> peaks;  // per peak of the spectrum, in its order
  double total_intensity = 0.0;
  double explained_intensity = 0.0;  // the intensity of the peaks with an annotation
  double explained_fraction = 0.0;   // explained / total (0 for a spectrum without intensity)
  int bonds = 0;                     // n - 1
  std::vector<char> bond_covered;    // bond i (from 1) at i - 1: b_i or y_(n-i), no loss
  int bonds_covered = 0;
  double coverage = 0.0;             // bonds_covered / bonds (0 for one residue)
};

// Matches every ion of the peptide's series (options) to the most intense peak within the
// tolerance of its m/z (of equally intense ones, the closest; then the first). A peak counts
// once in the explained intensity however many ions it explains. The peptide is read over
// chemistry's chemistry. Fails as ion_series does, and with kMassOutOfRange (offset 0) for a
// peak m/z or intensity that is not finite or an intensity below 0 (read_mgf gives none).
PeptideError match_spectrum(const IonChemistry& chemistry, const Peptide& peptide,
                            const MeasuredSpectrum& spectrum, const IonOptions& options,
                            const MatchTolerance& tolerance, SpectrumMatch* match);

// A peak's annotations in mzPAF, joined by ',': each ion's name and its error, in Th
// ("b3/0.0012") or in ppm ("y5-H2O^2/-1.2ppm"); "?" for a peak that explains nothing.
std::string peak_annotation(const SpectrumMatch& match, size_t peak, bool error_in_ppm);
