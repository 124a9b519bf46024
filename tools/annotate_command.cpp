// pxchem annotate: a measured spectrum (MGF) annotated by a peptide's ions after the selection:
// one row a peak with its mzPAF annotations and their errors, and a summary of the intensity
// explained and the b/y coverage. With --pairs, every spectrum a file of title and sequence
// lines names.
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "peptide/ion_series.h"
#include "peptide/peptide.h"
#include "spectrum/spectrum.h"
#include "tools/charges.h"
#include "tools/error_text.h"
#include "tools/input_source.h"
#include "tools/ion_options.h"
#include "tools/letter_warnings.h"
#include "tools/options.h"
#include "tools/pxchem.h"
#include "tools/row_writer.h"
#include "tools/selection_check.h"
#include "tools/text_output.h"

namespace pxchem {

namespace {

// A refused line under --keep-going, as the tool reports a refusal.
void print_refusal(const std::string& message) {
  // The message goes in as an argument, not as the format, so a percent sign from a title or path
  // is printed as it stands.
  std::fprintf(stderr, "pxchem: %s\n", message.c_str());
  std::fflush(stderr);
}

// What the options ask for, the same for all pairs of a run. The precursor charges in ions are not
// settled here: run_annotate sets them on a copy for each spectrum.
struct AnnotateOptions {
  IonOptions ions;
  bool max_charge_given = false;
  MatchTolerance tolerance;
  RowFormat format = RowFormat::kText;
};

// Turns the parsed options into settings; an option that is absent leaves the default of its
// field. Bad values end in a UsageError before the configuration or the spectra are loaded.
AnnotateOptions annotate_options(const ParsedOptions& options) {
  AnnotateOptions asked;
  read_ion_options(options, &asked.ions);
  const std::string* max_text = options.value("--max-charge");
  if (max_text != nullptr) {
    asked.ions.max_charge = parse_max_charge(*max_text, "--max-charge");
    asked.max_charge_given = true;
  }
  const std::string* tolerance = options.value("--tolerance");
  if (tolerance != nullptr) {
    std::string why;
    if (!read_tolerance(*tolerance, &asked.tolerance, &why)) throw UsageError("--tolerance: " + why);
  }
  asked.format = row_format(options, "annotate");
  return asked;
}

// One spectrum to annotate and the sequence to annotate it with.
struct Pair {
  // Points into the spectra of the MgfReading, so that reading must outlive the pair and its
  // vector must not change meanwhile.
  const MeasuredSpectrum* spectrum;
  // The raw text as given; it is parsed later, and must go through an escaping function before it
  // is printed.
  std::string sequence;
  std::string where;  // how a message names it
};

// Compares whole titles exactly and returns the first match, so of two spectra with the same title
// the later one is reached by --index alone. Gives nullptr when no title matches.
const MeasuredSpectrum* find_title(const MgfReading& mgf, const std::string& title) {
  for (const MeasuredSpectrum& s : mgf.spectra) {
    if (s.title == title) return &s;
  }
  return nullptr;
}

// The spectrum --title or --index chooses, or the only one.
const MeasuredSpectrum* chosen_spectrum(const ParsedOptions& options, const MgfReading& mgf,
                                        const std::string& path) {
  const std::string* title = options.value("--title");
  const std::string* index = options.value("--index");
  if (title != nullptr) {
    const MeasuredSpectrum* found = find_title(mgf, *title);
    if (found == nullptr) {
      throw InputError("no spectrum titled '" + printable_text(*title) + "' in " +
                       printable_text(path));
    }
    return found;
  }
  if (index != nullptr) {
    size_t n = 0;
    // At most nine digits are taken, so n stays at or below 999999999 and cannot overflow even a
    // 32-bit size_t.
    bool whole = !index->empty() && index->size() <= 9;
    for (char c : *index) {
      whole = whole && c >= '0' && c <= '9';
      // Once a character is not a digit, whole stays false and n stops growing. For "12", n goes
      // 0, 1, 12; leading zeros are harmless, "007" gives 7.
      if (whole) n = n * 10 + static_cast<size_t>(c - '0');
    }
    // Zero is refused here because places count from 1 and n - 1 below would wrap around.
    if (!whole || n == 0) {
      throw UsageError("--index '" + printable_text(*index) +
                       "': the spectrum's place in the file, a whole number from 1");
    }
    if (n > mgf.spectra.size()) {
      throw InputError("--index " + std::to_string(n) + ": " + printable_text(path) +
                       " holds " + std::to_string(mgf.spectra.size()) + " spectra read");
    }
    return &mgf.spectra[n - 1];
  }
  // Without a choice there must be exactly one spectrum. The test also stops an empty reading,
  // which keeps the access to element 0 below valid.
  if (mgf.spectra.size() != 1) {
    throw UsageError(printable_text(path) + " holds " + std::to_string(mgf.spectra.size()) +
                     " spectra read: choose one with --title or --index (or give --pairs)");
  }
  return &mgf.spectra[0];
}

// --pairs FILE: lines of a title, a tab and a sequence; blank lines and '#' lines skipped.
std::vector<Pair> read_pairs(const std::string& path, const MgfReading& mgf, bool keep_going,
                             bool* refused) {
  // Opened as binary so that line ends arrive unchanged on every platform; the '\r' of a CRLF file
  // is removed by hand below.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw InputError("cannot open --pairs '" + printable_text(path) + "'");
  std::vector<Pair> pairs;
  std::string line;
  size_t number = 0;
  while (std::getline(in, line)) {
    // Counted before blank and '#' lines are skipped, so that messages give the line number an
    // editor shows.
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::string where = printable_text(path) + " line " + std::to_string(number);
    // The last tab divides the line, so a title may itself hold tabs: "a\tb\tPEPTIDE" gives the
    // title "a\tb" and the sequence "PEPTIDE".
    const size_t tab = line.rfind('\t');
    std::string why;
    const MeasuredSpectrum* spectrum = nullptr;
    if (tab == std::string::npos) {
      why = "not a title, a tab and a sequence";
    } else {
      spectrum = find_title(mgf, line.substr(0, tab));
      if (spectrum == nullptr) {
        why = "no spectrum titled '" + printable_text(line.substr(0, tab)) + "'";
      }
    }
    // A null spectrum stands for both failures, a line without a tab and an unknown title, and why
    // was filled in either case. Without --keep-going the first such line ends the run; with it
    // the line is reported and left out, and refused is set for the exit status.
    if (spectrum == nullptr) {
      if (!keep_going) throw InputError(where + ": " + why);
      print_refusal(where + ": " + why);
      *refused = true;
      continue;
    }
    // The sequence is not checked here. A line that ends in its tab gives an empty one, which goes
    // on to read_peptide in run_annotate.
    pairs.push_back(Pair{spectrum, line.substr(tab + 1), where});
  }
  return pairs;
}

// Joins the errors of one peak with commas in the order of its matches, the same order
// joined_names uses, so the second error belongs to the second name. A peak without matches gives
// an empty text.
std::string joined_errors(const SpectrumMatch& match, size_t peak) {
  std::string text;
  char number[64];
  for (const PeakMatch& found : match.peaks[peak]) {
    if (!text.empty()) text += ',';
    std::snprintf(number, sizeof number, "%.2f", found.error_ppm);
    // An error that rounds to 0 is written "0.00" whatever its sign.
    text += std::string(number) == "-0.00" ? "0.00" : number;
  }
  return text;
}

// Each match holds the index of its ion in match.series, so the names must be made from the series
// of the same match.
std::string joined_names(const SpectrumMatch& match, size_t peak) {
  std::string text;
  for (const PeakMatch& found : match.peaks[peak]) {
    if (!text.empty()) text += ',';
    append_ion_name(match.series, match.series.ions[static_cast<size_t>(found.ion)], &text);
  }
  return text;
}

// Counts a peak once however many ions match it.
int explained_peaks(const SpectrumMatch& match) {
  int n = 0;
  for (const std::vector<PeakMatch>& p : match.peaks) n += p.empty() ? 0 : 1;
  return n;
}

// Writes one pair as a table and a summary line. The heading tells the tables apart when --pairs
// writes several one after another; title and sequence are escaped so that it stays on one line.
void write_text(Output& out, const Pair& pair, const SpectrumMatch& match, bool heading) {
  const MeasuredSpectrum& s = *pair.spectrum;
  if (heading) {
    out.write("# spectrum '" + text_field(s.title.c_str()) + "' " +
              tsv_field(pair.sequence.data(), pair.sequence.size()) + "\n");
  }
  out.write("peak\tmz\tintensity\tannotation\terror_ppm\n");
  // match.peaks runs parallel to the spectrum's peaks, so i names the same peak in both.
  for (size_t i = 0; i < s.peaks.size(); ++i) {
    out.write(std::to_string(i + 1) + "\t" + fixed10(s.peaks[i].mz) + "\t" +
              fixed10(s.peaks[i].intensity) + "\t" + joined_names(match, i) + "\t" +
              joined_errors(match, i) + "\n");
  }
  char summary[256];
  std::snprintf(summary, sizeof summary,
                "# explained intensity %.4f (%d of %zu peaks), b/y coverage %.4f (%d of %d "
                "bonds)\n",
                match.explained_fraction, explained_peaks(match), s.peaks.size(), match.coverage,
                match.bonds_covered, match.bonds);
  out.write(summary);
}

// Writes one pair as an object of a JSON array. The first call opens the array and later ones put
// the comma before their object; the closing bracket is left to run_annotate, which knows when the
// last pair is done.
void write_json(Output& out, const Pair& pair, const SpectrumMatch& match, bool first) {
  const MeasuredSpectrum& s = *pair.spectrum;
  std::string text = first ? "[\n" : ",\n";
  text += "  {\"title\": " + json_string(s.title.c_str()) +
          ", \"sequence\": " + json_string(pair.sequence.c_str()) + ", \"charges\": [";
  // These are the charges the file gave: the list is empty for a spectrum without them, although
  // its ions were then matched with a precursor of 2+.
  for (size_t i = 0; i < s.charges.size(); ++i) {
    text += (i > 0 ? ", " : "") + std::to_string(s.charges[i]);
  }
  text += "],\n   \"peaks\": [";
  for (size_t i = 0; i < s.peaks.size(); ++i) {
    text += i > 0 ? ",\n     " : "\n     ";
    text += "{\"peak\": " + std::to_string(i + 1) + ", \"mz\": " + json_number(s.peaks[i].mz) +
            ", \"intensity\": " + json_number(s.peaks[i].intensity) +
            ", \"annotation\": " + json_string(joined_names(match, i).c_str()) +
            ", \"error_ppm\": [";
    for (size_t k = 0; k < match.peaks[i].size(); ++k) {
      text += (k > 0 ? ", " : "") + json_number(match.peaks[i][k].error_ppm);
    }
    text += "]}";
    // Long spectra are handed over in pieces, so that the text in memory stays near this size. The
    // check comes after a whole peak, and the text may pass the limit by that peak's length.
    if (text.size() > 60000) {
      out.write(text);
      text.clear();
    }
  }
  text += "],\n   \"explained_intensity\": " + json_number(match.explained_fraction) +
          ", \"explained_peaks\": " + std::to_string(explained_peaks(match)) +
          ", \"total_intensity\": " + json_number(match.total_intensity) +
          ", \"bonds\": " + std::to_string(match.bonds) +
          ", \"bonds_covered\": " + std::to_string(match.bonds_covered) +
          ", \"coverage\": " + json_number(match.coverage) + "}";
  out.write(text);
}

}  // namespace

// Works in stages: check the options, load the configuration and the spectra, pair spectra with
// sequences, read and test all the sequences, and then match and write. Usage, loading and
// sequence errors leave by exception before the first row; lines refused under --keep-going show
// in the exit status.
int run_annotate(const std::vector<std::string>& args) {
  std::vector<OptionSpec> specs = {{"--mgf", OptionKind::kValue},
                                   {"--title", OptionKind::kValue},
                                   {"--index", OptionKind::kValue},
                                   {"--pairs", OptionKind::kValue},
                                   {"--tolerance", OptionKind::kValue},
                                   {"--max-charge", OptionKind::kValue},
                                   {"--json", OptionKind::kFlag},
                                   {"--tsv", OptionKind::kFlag},
                                   {"--keep-going", OptionKind::kFlag},
                                   {"--strict", OptionKind::kFlag}};
  specs.insert(specs.end(), kIonOptions.begin(), kIonOptions.end());
  const ParsedOptions options = parse_options(args, with_selection(specs));
  const AnnotateOptions asked = annotate_options(options);
  // Set before the first warnings are printed, those of the MGF file included;
  // refuse_strict_warnings below acts on it once the sequences are read.
  set_strict_warnings(options.has("--strict"));
  const std::string* mgf_path = options.value("--mgf");
  if (mgf_path == nullptr) throw UsageError("annotate needs --mgf PATH");
  const std::string* pairs_path = options.value("--pairs");
  if (options.has("--title") && options.has("--index")) {
    throw UsageError("annotate takes --title or --index, not both");
  }
  if (pairs_path != nullptr && !options.operands.empty()) {
    throw UsageError("annotate takes a SEQUENCE or --pairs, not both");
  }
  if (pairs_path != nullptr && (options.has("--title") || options.has("--index"))) {
    throw UsageError("--pairs names its spectra by title: no --title or --index with it");
  }
  // The case of --pairs together with an operand was refused above, so here exactly one SEQUENCE
  // is required.
  if (pairs_path == nullptr && options.operands.size() != 1) {
    throw UsageError(options.operands.empty() ? "annotate needs a SEQUENCE or --pairs FILE"
                                              : "annotate takes one SEQUENCE");
  }
  if (options.has("--keep-going") && pairs_path == nullptr) {
    throw UsageError("--keep-going goes with --pairs");
  }

  const ptx::Plan plan = load_with_selection(selection_from(options));
  const std::shared_ptr<const IonChemistry> chemistry =
      process_ion_chemistry(plan, asked.ions.losses);

  const MgfReading mgf = read_mgf_file(*mgf_path);
  if (mgf.problems.size() == 1 && mgf.problems[0].line == 0) {
    throw InputError(mgf.problems[0].message);
  }
  std::vector<std::string> warnings;
  for (const MgfProblem& problem : mgf.problems) {
    warnings.push_back(printable_text(*mgf_path) + " line " + std::to_string(problem.line) +
                       ": " + problem.message);
  }
  print_warnings(warnings);

  bool refused = false;
  std::vector<Pair> pairs;
  if (pairs_path != nullptr) {
    pairs = read_pairs(*pairs_path, mgf, options.has("--keep-going"), &refused);
  } else {
    pairs.push_back(Pair{chosen_spectrum(options, mgf, *mgf_path), options.operands[0],
                         "sequence '" + printable_text(options.operands[0]) + "'"});
  }

  // Every sequence is read before anything is written.
  std::vector<Peptide> peptides(pairs.size());
  // Runs parallel to pairs and peptides. A refused sequence keeps its place and is marked 0, so
  // the indexes of the three still agree in the writing loop.
  std::vector<char> good(pairs.size(), 1);
  std::vector<std::string> charge_notes;
  // The notes of named brackets and ambiguous letters, as the other commands that read
  // sequences print them.
  BracketWarnings brackets(plan);
  LetterWarnings letters;
  for (size_t i = 0; i < pairs.size(); ++i) {
    PeptideError error =
        read_peptide(pairs[i].sequence.data(), pairs[i].sequence.size(), &peptides[i]);
    if (error.ok()) {
      // A copy for each pair, so that the charges of one spectrum do not carry over to the next.
      IonOptions ions = asked.ions;
      ions.precursor_charges = pairs[i].spectrum->charges.empty() ? std::vector<int>{2}
                                                                  : pairs[i].spectrum->charges;
      // Tests the ion series now, so that a sequence whose ions do not fit is refused in this pass
      // and not in the middle of the output.
      error = ion_series_fits(*chemistry, peptides[i], ions);
    }
    if (!error.ok()) {
      // A sequence given as the operand is named by its text already.
      const std::string named =
          pairs_path == nullptr
              ? pairs[i].where
              : pairs[i].where + ": sequence '" + printable_text(pairs[i].sequence) + "'";
      // Offsets count from 0 and positions from 1: offset 3 is reported as "position 4". An empty
      // sequence has no position to name.
      const std::string message = named + ": " +
                                  (error.status == PeptideStatus::kEmptySequence
                                       ? error.message
                                       : "position " + std::to_string(error.offset + 1) + ": " +
                                             error.message);
      if (pairs_path == nullptr || !options.has("--keep-going")) throw InputError(message);
      print_refusal(message);
      refused = true;
      good[i] = 0;
      continue;
    }
    brackets.look_at(peptides[i], pairs[i].where);
    letters.look_at(peptides[i], pairs[i].where);
    if (pairs[i].spectrum->charges.empty()) {
      charge_notes.push_back("spectrum '" + printable_text(pairs[i].spectrum->title) +
                             "' has no CHARGE: its precursor is taken as 2+");
    }
  }
  brackets.print();
  letters.print();
  print_warnings(charge_notes);
  // Must stay before the writing loop, so that a refusal over warnings comes before any row.
  refuse_strict_warnings();

  Output out;
  bool first = true;
  SpectrumMatch match;
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (!good[i]) continue;
    IonOptions ions = asked.ions;
    // The same choice of charges as in the reading pass. Change both together, or the series
    // matched here is not the one tested there.
    ions.precursor_charges = pairs[i].spectrum->charges.empty() ? std::vector<int>{2}
                                                                : pairs[i].spectrum->charges;
    const PeptideError error = match_spectrum(*chemistry, peptides[i], *pairs[i].spectrum, ions,
                                              asked.tolerance, &match);
    if (!error.ok()) throw InputError(pairs[i].where + ": " + error.message);
    if (asked.format == RowFormat::kJson) {
      write_json(out, pairs[i], match, first);
    } else {
      write_text(out, pairs[i], match, pairs_path != nullptr);
    }
    // Set after a pair is written and not by its index: if pair 0 was refused, pair 1 still opens
    // the JSON array.
    first = false;
  }
  // With no pair written the array was never opened, so a whole empty one is written; otherwise
  // this closes it.
  if (asked.format == RowFormat::kJson) out.write(first ? "[]\n" : "\n]\n");
  out.flush();
  // One refused line or sequence is enough for the failure status, even though the rows of the
  // other pairs were written.
  return refused ? kExitFailure : kExitOk;
}

}  // namespace pxchem
