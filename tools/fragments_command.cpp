// pxchem fragments: the fragment ions of peptides after the selection, one m/z a row, with
// their neutral losses, immonium and precursor ions when asked.
//
// Rows are ordered by sequence (input order), ion type (in --ions order), ion number
// (ascending), charge (ascending) and loss; then the immonium ions, then the precursor. The ions
// and their mzPAF names come from the library's ion series (ion_series).
#include <string>
#include <vector>

#include "peptide/ion_series.h"
#include "peptide/peptide.h"
#include "tools/fragment_rows.h"
#include "tools/ion_options.h"
#include "tools/charges.h"
#include "tools/error_text.h"
#include "tools/letter_warnings.h"
#include "tools/line_refusals.h"
#include "tools/options.h"
#include "tools/input_source.h"
#include "tools/pxchem.h"
#include "tools/row_writer.h"
#include "tools/selection_check.h"
#include "tools/text_output.h"

namespace pxchem {

namespace {

// LIST: a comma list of a, b, c, x, y, z; a type given twice counts once, where it first stands.
std::vector<IonType> parse_ions(const std::string& text) {
  std::vector<IonType> types;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    const std::string item =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    IonType type;
    if (item.size() != 1 || !ion_type_from_letter(item[0], &type)) {
      throw UsageError("--ions '" + printable_text(text) + "': '" + printable_text(item) +
                       "' is not an ion type; --ions takes a comma list of a, b, c, x, y, z");
    }
    bool seen = false;
    for (IonType t : types) seen = seen || t == type;
    if (!seen) types.push_back(type);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return types;
}

// What fragments is asked for: the ions, and the form of its rows.
struct FragmentOptions {
  IonOptions ions;
  RowFormat format;
};

FragmentOptions fragment_options(const ParsedOptions& options) {
  FragmentOptions asked;
  const std::string* ions_text = options.value("--ions");
  asked.ions.types = parse_ions(ions_text != nullptr ? *ions_text : "b,y");
  const std::string* charge_text = options.value("--charge");
  const std::string* max_text = options.value("--max-charge");
  if (charge_text != nullptr && max_text != nullptr) {
    throw UsageError("fragments takes --charge or --max-charge, not both");
  }
  if (max_text != nullptr) {
    const int most = parse_max_charge(*max_text, "--max-charge");
    for (int z = 1; z <= most; ++z) asked.ions.charges.push_back(z);
  } else {
    asked.ions.charges =
        charge_text != nullptr ? parse_charges(*charge_text, "--charge") : std::vector<int>{1};
  }
  read_ion_options(options, &asked.ions);
  // Without a measured precursor, the precursor ion stands at each charge asked.
  asked.ions.precursor_charges = asked.ions.charges;
  asked.format = row_format(options, "fragments");
  return asked;
}

// Reads every sequence before anything is written: a refused one ends the command first (with
// --keep-going it is reported and left out). Returns which passed, having printed the warnings
// of the brackets and letters they hold.
std::vector<char> check_sequences(const InputSource& input, const ptx::Plan& plan,
                                  LineRefusals& refusals, const IonChemistry& chemistry,
                                  const IonOptions& ions) {
  const std::vector<Line>& sequences = input.items();
  Peptide peptide;
  std::vector<char> good(sequences.size(), 0);
  BracketWarnings brackets(plan);
  LetterWarnings letters;
  for (size_t i = 0; i < sequences.size(); ++i) {
    good[i] = refusals.passes([&] {
      PeptideError error = read_peptide(sequences[i].text, sequences[i].length, &peptide);
      if (error.ok()) error = ion_series_fits(chemistry, peptide, ions);
      if (!error.ok()) input.refuse(i, error);
    });
    if (!good[i]) continue;
    brackets.look_at(peptide, InputPlace{&input, i});
    letters.look_at(peptide, InputPlace{&input, i});
  }
  brackets.print();
  letters.print();
  refuse_strict_warnings();
  return good;
}

// The JSON rows of one sequence in the series' order.
void write_json_ions(RowWriter& rows, const std::string& sequence, const IonSeries& series,
                     IonRowTexts* texts) {
  *texts = IonRowTexts();  // a new series: nothing carries over
  for (const TheoreticalIon& ion : series.ions) {
    texts->take(series, ion);
    rows.encoded(sequence);
    rows.word(texts->ion);
    rows.word(texts->type);
    rows.integer(texts->number);
    rows.integer(ion.charge);
    rows.fixed(ion.mz);
    rows.word(texts->name);
    rows.end_row();
  }
}

// Each sequence that passed is read again as it is printed, its series made from its text (the
// plain fragments of plain letters in one pass) over the ion chemistry's own, the snapshot of
// the process chemistry it was checked over: cheaper than keeping them all. RowWriter writes
// the header of each form and the JSON rows; the text and --tsv rows are FragmentRows's.
void write_fragments(const InputSource& input, const std::vector<char>& good,
                     const IonChemistry& chemistry, const FragmentOptions& asked) {
  Output out;
  RowWriter rows(out, asked.format,
                 {{"sequence"},
                  {"ion"},
                  {"type", false},
                  {"number", false},
                  {"charge"},
                  {"mz"},
                  {"name"}},
                 true);
  const bool json = asked.format == RowFormat::kJson;
  FragmentRows table(out, asked.format);
  const std::vector<Line>& sequences = input.items();
  IonSeries series;
  IonRowTexts texts;
  for (size_t i = 0; i < sequences.size(); ++i) {
    if (!good[i]) continue;
    const PeptideError error =
        ion_series(chemistry, sequences[i].text, sequences[i].length, asked.ions, &series);
    if (!error.ok()) throw InputError(error.message);
    const std::string sequence = rows.encode_text(sequences[i].text, sequences[i].length);
    if (json) {
      write_json_ions(rows, sequence, series, &texts);
    } else {
      table.write(sequence, series);
    }
  }
  rows.finish();
  out.flush();
}

}  // namespace

int run_fragments(const std::vector<std::string>& args) {
  const ParsedOptions options =
      parse_options(args, with_selection({{"--ions", OptionKind::kValue},
                                          {"--charge", OptionKind::kValue},
                                          {"--max-charge", OptionKind::kValue},
                                          {"--losses", OptionKind::kValue},
                                          {"--max-losses", OptionKind::kValue},
                                          {"--immonium", OptionKind::kFlag},
                                          {"--precursor", OptionKind::kFlag},
                                          {"--json", OptionKind::kFlag},
                                          {"--tsv", OptionKind::kFlag},
                                          {"--keep-going", OptionKind::kFlag},
                                          {"--strict", OptionKind::kFlag},
                                          {"--file", OptionKind::kValue}}));
  const FragmentOptions asked = fragment_options(options);
  LineRefusals refusals(keep_going_option(options, "fragments"));
  set_strict_warnings(options.has("--strict"));

  const InputSource input(options, "fragments", InputKind::kSequences);
  const ptx::Plan plan = load_with_selection(selection_from(options));
  const std::shared_ptr<const IonChemistry> chemistry =
      process_ion_chemistry(plan, asked.ions.losses);
  const std::vector<char> good = check_sequences(input, plan, refusals, *chemistry, asked.ions);
  write_fragments(input, good, *chemistry, asked);
  return refusals.exit_status();
}

}  // namespace pxchem
