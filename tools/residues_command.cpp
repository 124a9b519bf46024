// pxchem residues: the residue table after a selection, as text or as one JSON object.
#include <cstring>
#include <string>
#include <vector>

#include "common/settings.h"
#include "formula/formula.h"
#include "modifications/modifications.h"
#include "peptide/peptide.h"
#include "residues/amino_acids.h"
#include "tools/error_text.h"
#include "tools/options.h"
#include "tools/pxchem.h"
#include "tools/selection_check.h"
#include "tools/text_output.h"

namespace pxchem {

namespace {

// The values of one row: a letter a peptide may use, weighed through its source letter's record.
// The average mass is the library's aaMass for the letters of aaSymbols (and the same weighing
// for an added letter, which the per-letter arrays do not hold), as are the pK values.
struct Row {
  char symbol;
  char source;
  const AminoAcid* record;
  double mono;
  double average;
  double pk[4];
};

Row row_of(const PeptideLetter& letter) {
  const unsigned char s = static_cast<unsigned char>(letter.symbol);
  Row row{letter.symbol, letter.source, &aaTable[static_cast<unsigned char>(letter.source)], 0, 0,
          {0, 0, 0, 0}};
  const char* composition = get_aa_composition(letter.source);
  row.mono = formula_monoisotopic_mass(composition);
  if (letter.in_symbols) {
    row.average = aaMass[s];
    row.pk[0] = aaPkCterm[s];
    row.pk[1] = aaPkNterm[s];
    row.pk[2] = aaPkAside[s];
    row.pk[3] = aaPkBside[s];
  } else {
    row.average = formula_average_mass(composition);
    get_aa_pk_values(letter.source, &row.pk[0], &row.pk[1], &row.pk[2], &row.pk[3]);
  }
  return row;
}

// The rows of the letters asked for, in the order asked (each once), or of every letter a
// peptide may use when none is. A letter the selection does not give is refused, naming those
// it gives. Each text is one byte.
std::vector<Row> rows(const std::vector<std::string>& asked) {
  const std::vector<PeptideLetter> letters = peptide_letters();
  std::vector<Row> all;
  if (asked.empty()) {
    for (const PeptideLetter& letter : letters) all.push_back(row_of(letter));
    return all;
  }
  std::string given;
  for (const PeptideLetter& letter : letters) given += letter.symbol;
  std::string listed;
  for (const std::string& text : asked) {
    const size_t at = given.find(text[0]);
    if (at == std::string::npos) {
      throw InputError("residue '" + printable_text(text) +
                       "' is not a letter a peptide may use after the selection (letters: " +
                       printable_text(given) + ")");
    }
    if (listed.find(text[0]) != std::string::npos) continue;
    listed += text[0];
    all.push_back(row_of(letters[at]));
  }
  return all;
}

struct ListEntry {
  const char* name;
  const char* const* list;
};

const ListEntry kLists[] = {
    {"aaSymbols", &aaSymbols},
    {"aaSymbolSources", &aaSymbolSources},
    {"aaSymbolsNoBZ", &aaSymbolsNoBZ},
    {"aaSymbolSourcesNoBZ", &aaSymbolSourcesNoBZ},
    {"aaSymbolsNoIKX", &aaSymbolsNoIKX},
};

// The residue rows of the text form: a header, then a row a letter.
void print_rows(Output& out, const std::vector<Row>& table) {
  out.write("symbol\tsource\tid\tformula\tmono\taverage\tpkCterm\tpkNterm\tpkAside\tpkBside\n");
  for (const Row& row : table) {
    out.write(std::string(1, row.symbol) + "\t" + std::string(1, row.source) + "\t" +
              text_field(row.record->id) + "\t" + text_field(row.record->formula) + "\t" +
              fixed10(row.mono) + "\t" + fixed10(row.average) + "\t" + json_number(row.pk[0]) +
              "\t" + json_number(row.pk[1]) + "\t" + json_number(row.pk[2]) + "\t" +
              json_number(row.pk[3]) + "\n");
  }
}

void print_text(Output& out, const std::vector<Row>& table) {
  print_rows(out, table);
  out.write("\n");
  out.write("N-term\t" + text_field(get_n_term()) + "\t" + text_field(get_n_term_formula()) +
            "\n");
  out.write("C-term\t" + text_field(get_c_term()) + "\t" + text_field(get_c_term_formula()) +
            "\n");
  out.write("cysMod\t" + text_field(get_cys_mod()) + "\n");
  out.write("variableNTermMass\t" + fixed10(variableNTermMass) + "\n");
  out.write("variableCTermMass\t" + fixed10(variableCTermMass) + "\n");
  for (const ListEntry& list : kLists) {
    out.write(std::string(list.name) + "\t" + text_field(*list.list) + "\n");
  }
}

void print_json(Output& out, const std::vector<Row>& table) {
  out.write("{\"residues\": [");
  bool first = true;
  for (const Row& row : table) {
    const char symbol[2] = {row.symbol, '\0'};
    const char source[2] = {row.source, '\0'};
    out.write(std::string(first ? "\n  " : ",\n  ") + "{\"symbol\": " + json_string(symbol) +
              ", \"source\": " + json_string(source) + ", \"id\": " + json_string(row.record->id) +
              ", \"formula\": " + json_string(row.record->formula) +
              ", \"mono\": " + json_number(row.mono) + ", \"average\": " +
              json_number(row.average) + ", \"pk\": [" + json_number(row.pk[0]) + ", " +
              json_number(row.pk[1]) + ", " + json_number(row.pk[2]) + ", " +
              json_number(row.pk[3]) + "]}");
    first = false;
  }
  out.write("],\n \"nterm\": {\"name\": " + json_string(get_n_term()) +
            ", \"formula\": " + json_string(get_n_term_formula()) + "},\n");
  out.write(" \"cterm\": {\"name\": " + json_string(get_c_term()) +
            ", \"formula\": " + json_string(get_c_term_formula()) + "},\n");
  out.write(" \"cysMod\": " + json_string(get_cys_mod()) + ",\n");
  out.write(" \"variableNTermMass\": " + json_number(variableNTermMass) + ",\n");
  out.write(" \"variableCTermMass\": " + json_number(variableCTermMass) + ",\n");
  out.write(" \"lists\": {");
  first = true;
  for (const ListEntry& list : kLists) {
    out.write(std::string(first ? "" : ", ") + "\"" + list.name + "\": " + json_string(*list.list));
    first = false;
  }
  out.write("}}\n");
}

}  // namespace

int run_residues(const std::vector<std::string>& args) {
  const ParsedOptions options = parse_options(
      args, with_selection({{"--json", OptionKind::kFlag},
                            {"--tsv", OptionKind::kFlag},
                            {"--strict", OptionKind::kFlag}}));
  const RowFormat format = row_format(options, "residues");
  for (const std::string& text : options.operands) {
    if (text.size() != 1) {
      throw UsageError("residues takes residue letters, one an operand: '" + printable_text(text) +
                       "' is not one letter");
    }
  }
  set_strict_warnings(options.has("--strict"));
  load_with_selection(selection_from(options));
  refuse_strict_warnings();
  ensure_aa_table();
  const std::vector<Row> table = rows(options.operands);
  Output out;
  if (format == RowFormat::kJson) {
    print_json(out, table);
  } else if (format == RowFormat::kTsv) {
    print_rows(out, table);
  } else {
    print_text(out, table);
  }
  return kExitOk;
}

}  // namespace pxchem
