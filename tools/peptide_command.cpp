// pxchem peptide: peptide masses (or m/z) after the selection, one line per sequence.
//
// The sequences are weighed by the library's peptide module (peptide/peptide.h): the N-terminal
// group, the residues in sequence order, the C-terminal group, with the bracket notation for
// modifications written in the sequence.
#include <memory>
#include <string>
#include <vector>

#include "chemconfig/element_table.h"
#include "peptide/peptide.h"
#include "tools/charges.h"
#include "tools/error_text.h"
#include "tools/input_source.h"
#include "tools/letter_warnings.h"
#include "tools/line_refusals.h"
#include "tools/options.h"
#include "tools/page_memory.h"
#include "tools/pxchem.h"
#include "tools/row_writer.h"
#include "tools/selection_check.h"
#include "tools/text_output.h"

namespace pxchem {

namespace {

// The rows: the sequence, its mass and its m/z at each charge. The text form shows the m/z
// (tab-separated, in ascending charge), or the mass without --charge.
void write_rows(Output& out, RowFormat format, const InputSource& input,
                const std::vector<double>& masses, const std::vector<char>& good,
                const std::vector<int>& charges) {
  std::vector<Column> columns = {{"sequence", false}, {"mass", charges.empty()}};
  for (int z : charges) columns.push_back({"mz_" + std::to_string(z)});
  RowWriter rows(out, format, columns, false);
  const std::vector<Line>& sequences = input.items();
  for (size_t i = 0; i < sequences.size(); ++i) {
    if (!good[i]) continue;
    rows.text(sequences[i].text, sequences[i].length);
    rows.fixed(masses[i]);
    for (int z : charges) rows.fixed(peptide_mz(masses[i], z));
    rows.end_row();
  }
  rows.finish();
}

}  // namespace

int run_peptide(const std::vector<std::string>& args) {
  const ParsedOptions options =
      parse_options(args, with_selection({{"--average", OptionKind::kFlag},
                                          {"--charge", OptionKind::kValue},
                                          {"--tsv", OptionKind::kFlag},
                                          {"--json", OptionKind::kFlag},
                                          {"--keep-going", OptionKind::kFlag},
                                          {"--strict", OptionKind::kFlag},
                                          {"--file", OptionKind::kValue}}));
  const std::string* charge_text = options.value("--charge");
  const std::vector<int> charges =
      charge_text != nullptr ? parse_charges(*charge_text, "--charge") : std::vector<int>();
  const bool average = options.has("--average");
  const RowFormat format = row_format(options, "peptide");
  LineRefusals refusals(keep_going_option(options, "peptide"));
  set_strict_warnings(options.has("--strict"));

  // The input first, so that an unreadable file is reported before the configuration loads.
  const InputSource input(options, "peptide", InputKind::kSequences);
  const ptx::Plan plan = load_with_selection(selection_from(options));

  // Every sequence weighed before anything is written: a refused one ends the command first
  // (with --keep-going, it is reported and left out).
  const std::vector<Line>& sequences = input.items();
  std::vector<double> masses = populated_vector<double>(sequences.size());
  std::vector<char> good(sequences.size(), 0);
  BracketWarnings brackets(plan);
  LetterWarnings letters;
  for (size_t i = 0; i < sequences.size(); ++i) {
    good[i] = refusals.passes([&] {
      const PeptideError error =
          peptide_mass(sequences[i].text, sequences[i].length, average, &masses[i]);
      if (!error.ok()) input.refuse(i, error);
    });
    if (!good[i]) continue;
    brackets.look_at(sequences[i].text, sequences[i].length, InputPlace{&input, i});
    letters.look_at(sequences[i].text, sequences[i].length, InputPlace{&input, i});
  }
  brackets.print();
  letters.print();
  refuse_strict_warnings();

  Output out;
  write_rows(out, format, input, masses, good, charges);
  out.flush();
  return refusals.exit_status();
}

}  // namespace pxchem
