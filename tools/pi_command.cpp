// pxchem pi: the isoelectric point of each sequence, or with --ph its net charge at that pH,
// from the pK values of the chemistry the selection gives (peptide/charge.h).
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/text_conversion.h"
#include "peptide/charge.h"
#include "peptide/peptide.h"
#include "tools/digest_options.h"
#include "tools/input_source.h"
#include "tools/line_refusals.h"
#include "tools/options.h"
#include "tools/pxchem.h"
#include "tools/row_writer.h"
#include "tools/selection_check.h"
#include "tools/text_output.h"

namespace pxchem {

namespace {

// Accepts the number only if strtod used the whole text: 7.4x stops at x and is refused, while 0
// and 14 themselves pass.
double parse_ph(const std::string& text) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The empty check is needed because strtod on an empty text returns 0 with end at the
  // terminator, which would otherwise pass as pH 0.
  if (text.empty() || *end != '\0' || !std::isfinite(v) || v < 0.0 || v > 14.0) {
    throw UsageError("--ph needs a pH from 0 to 14, not '" + printable_text(text) + "'");
  }
  return v;
}

}  // namespace

// Works in a fixed order: options, input, configuration, every value, warnings, then rows. A fault
// in an earlier stage therefore ends the command before any row is written.
int run_pi(const std::vector<std::string>& args) {
  std::vector<OptionSpec> specs = with_selection({{"--ph", OptionKind::kValue},
                                                  {"--file", OptionKind::kValue},
                                                  {"--keep-going", OptionKind::kFlag},
                                                  {"--strict", OptionKind::kFlag}});
  specs.insert(specs.end(), kRowFormatOptions.begin(), kRowFormatOptions.end());
  const ParsedOptions options = parse_options(args, specs);
  const RowFormat format = row_format(options, "pi");
  const std::string* ph_text = options.value("--ph");
  const bool at_ph = ph_text != nullptr;
  const double ph = at_ph ? parse_ph(*ph_text) : 0.0;
  LineRefusals refusals(keep_going_option(options, "pi"));
  set_strict_warnings(options.has("--strict"));
  const Selection selection = selection_from(options);

  const InputSource input(options, "pi", InputKind::kSequences);
  const ptx::Plan plan = load_with_selection(selection);
  const std::shared_ptr<const ptx::Chemistry> chemistry = loaded_chemistry(selection);

  // Every sequence read before anything is written.
  const std::vector<Line>& sequences = input.items();
  // values and good run parallel to sequences; a refused sequence keeps its place with good[i] at
  // 0, so indexes still match the input.
  std::vector<double> values(sequences.size());
  std::vector<char> good(sequences.size(), 0);
  BracketWarnings brackets(plan);
  Peptide peptide;
  for (size_t i = 0; i < sequences.size(); ++i) {
    good[i] = refusals.passes([&] {
      const PeptideError error =
          read_peptide(*chemistry, sequences[i].text, sequences[i].length, &peptide);
      if (!error.ok()) input.refuse(i, error);
      const ChargeGroups groups = charge_groups(*chemistry, peptide);
      if (at_ph) {
        values[i] = net_charge(groups, ph);
      } else if (!isoelectric_point(groups, &values[i])) {
        // The nested choice names the missing side: no groups at all gives "ionisable group",
        // acidic groups alone give "basic group", and basic groups alone give "acidic group".
        input.refuse(i, std::string("has no isoelectric point: it has no ") +
                            (groups.basic.empty() && groups.acidic.empty()
                                 ? "ionisable group"
                                 : groups.basic.empty() ? "basic group" : "acidic group") +
                            " under the configuration's pK values, so its charge keeps its "
                            "sign at every pH");
      }
    });
    // peptide is reused on each pass, so it is looked at here, before the next read_peptide call
    // fills it again.
    if (good[i]) brackets.look_at(peptide, InputPlace{&input, i});
  }
  brackets.print();
  // Comes after the bracket warnings are printed, so they are seen, and before Output exists, so a
  // strict refusal writes no rows.
  refuse_strict_warnings();

  Output out;
  RowWriter rows(out, format, {{"sequence", false}, {at_ph ? "charge" : "pi"}}, false);
  for (size_t i = 0; i < sequences.size(); ++i) {
    if (!good[i]) continue;
    rows.text(sequences[i].text, sequences[i].length);
    if (at_ph) {
      rows.fixed(values[i]);
    } else {
      rows.rounded(values[i], 3);
    }
    rows.end_row();
  }
  rows.finish();
  out.flush();
  // With --keep-going this point is reached even when sequences were left out, so the status comes
  // from refusals instead of a plain kExitOk.
  return refusals.exit_status();
}

}  // namespace pxchem
