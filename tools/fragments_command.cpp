// pxchem fragments: the fragment ions of peptides after the selection, one m/z a row.
//
// Rows are ordered by sequence (input order), ion type (in --ions order), ion number
// (ascending) and charge (ascending). The masses come from the library's peptide module
// (fragment_masses), the m/z from peptide_mz.
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "peptide/peptide.h"
#include "tools/charges.h"
#include "tools/error_text.h"
#include "tools/letter_warnings.h"
#include "tools/line_refusals.h"
#include "tools/options.h"
#include "tools/input_source.h"
#include "tools/pxchem.h"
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

}  // namespace

int run_fragments(const std::vector<std::string>& args) {
  const ParsedOptions options =
      parse_options(args, with_selection({{"--ions", OptionKind::kValue},
                                          {"--charge", OptionKind::kValue},
                                          {"--json", OptionKind::kFlag},
                                          {"--tsv", OptionKind::kFlag},
                                          {"--keep-going", OptionKind::kFlag},
                                          {"--strict", OptionKind::kFlag},
                                          {"--file", OptionKind::kValue}}));
  const std::string* ions_text = options.value("--ions");
  const std::vector<IonType> types = parse_ions(ions_text != nullptr ? *ions_text : "b,y");
  const std::string* charge_text = options.value("--charge");
  const std::vector<int> charges =
      charge_text != nullptr ? parse_charges(*charge_text, "--charge") : std::vector<int>{1};
  const RowFormat format = row_format(options, "fragments");
  const bool json = format == RowFormat::kJson;
  // --tsv: the fields of the JSON objects; the text form leaves out type and number.
  const bool tsv = format == RowFormat::kTsv;
  LineRefusals refusals(keep_going_option(options, "fragments"));
  set_strict_warnings(options.has("--strict"));

  const InputSource input(options, "fragments", InputKind::kSequences);
  const ptx::Plan plan = load_with_selection(selection_from(options));

  // Every sequence read before anything is written: a refused one ends the command first. Each
  // is read again as it is printed, into the same object: cheaper than keeping them all. With
  // --keep-going a refused one is reported and left out.
  const std::vector<Line>& sequences = input.items();
  Peptide peptide;
  std::vector<char> good(sequences.size(), 0);
  BracketWarnings brackets(plan);
  LetterWarnings letters;
  for (size_t i = 0; i < sequences.size(); ++i) {
    good[i] = refusals.passes([&] {
      const PeptideError error = read_peptide(sequences[i].text, sequences[i].length, &peptide);
      if (!error.ok()) input.refuse(i, error);
    });
    if (!good[i]) continue;
    brackets.look_at(peptide, input.where(i));
    letters.look_at(peptide, input.where(i));
  }
  brackets.print();
  letters.print();
  refuse_strict_warnings();

  // The charge texts and the reciprocal work of peptide_mz, once.
  std::vector<std::string> charge_texts;
  for (int z : charges) charge_texts.push_back(std::to_string(z));

  Output out;
  if (json) {
    out.write("[");
  } else if (tsv) {
    out.write("sequence\tion\ttype\tnumber\tcharge\tmz\n");
  } else {
    out.write("sequence\tion\tcharge\tmz\n");
  }
  bool first = true;
  std::vector<double> masses;
  // A row is the sequence's field, then "ION\tCHARGE\tMZ\n" built here: the ion name once per
  // ion, the charge texts once.
  char tail[64 + kMaxFixedText];
  for (size_t i = 0; i < sequences.size(); ++i) {
    if (!good[i]) continue;
    read_peptide(sequences[i].text, sequences[i].length, &peptide);
    const std::string text(sequences[i].text, sequences[i].length);
    const std::string sequence =
        json ? json_string(text.c_str()) : tsv_field(text.data(), text.size()) + '\t';
    for (IonType type : types) {
      const PeptideError error = fragment_masses(peptide, type, false, &masses);
      if (!error.ok()) throw InputError(error.message);
      const char letter = static_cast<char>(type);
      for (size_t k = 0; k < masses.size(); ++k) {
        char ion[24];
        ion[0] = letter;
        const int ion_length = static_cast<int>(std::to_chars(ion + 1, ion + sizeof ion, k + 1).ptr - ion);
        for (size_t c = 0; c < charges.size(); ++c) {
          const double mz = peptide_mz(masses[k], charges[c]);
          if (json) {
            std::string row = first ? "\n  {\"sequence\": " : ",\n  {\"sequence\": ";
            row += sequence;
            row += ", \"ion\": \"";
            row.append(ion, static_cast<size_t>(ion_length));
            row += "\", \"type\": \"";
            row += letter;
            row += "\", \"number\": ";
            row += std::to_string(k + 1);
            row += ", \"charge\": ";
            row += charge_texts[c];
            row += ", \"mz\": ";
            row += json_number(mz);
            row += "}";
            out.write(row);
          } else if (tsv) {
            std::string row = sequence;
            row.append(ion, static_cast<size_t>(ion_length));
            row += '\t';
            row += letter;
            row += '\t' + std::to_string(k + 1) + '\t' + charge_texts[c] + '\t' + fixed10(mz) +
                   '\n';
            out.write(row);
          } else {
            // The row in place in the output buffer when it fits there, else through tail.
            const size_t most = sequence.size() + sizeof tail;
            const bool in_place = most <= out.capacity();
            if (!in_place) out.write(sequence.data(), sequence.size());
            char* const start = in_place ? out.room(most) : tail;
            char* p = start;
            if (in_place) {
              std::memcpy(p, sequence.data(), sequence.size());
              p += sequence.size();
            }
            std::memcpy(p, ion, static_cast<size_t>(ion_length));
            p += ion_length;
            *p++ = '\t';
            std::memcpy(p, charge_texts[c].data(), charge_texts[c].size());
            p += charge_texts[c].size();
            *p++ = '\t';
            p = put_fixed10(p, mz);
            *p++ = '\n';
            if (in_place) {
              out.commit(p);
            } else {
              out.write(tail, static_cast<size_t>(p - tail));
            }
          }
          first = false;
        }
      }
    }
  }
  if (json) out.write(first ? "]\n" : "\n]\n");
  out.flush();
  return refusals.exit_status();
}

}  // namespace pxchem
