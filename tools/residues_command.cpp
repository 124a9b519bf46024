// pxchem residues: the residue table after a selection, as text or as one JSON object.
#include <cstring>
#include <string>
#include <vector>

#include "common/settings.h"
#include "modifications/modifications.h"
#include "residues/amino_acids.h"
#include "tools/options.h"
#include "tools/pxchem.h"
#include "tools/text_output.h"

namespace pxchem {

namespace {

// A text column: the text, or "-" when there is none.
std::string column(const char* text) { return text == nullptr ? "-" : text; }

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

void print_text(Output& out) {
  out.write("symbol\tsource\tid\tformula\tmass\tpkCterm\tpkNterm\tpkAside\tpkBside\n");
  const size_t n = std::strlen(aaSymbols);
  for (size_t i = 0; i < n; ++i) {
    const unsigned char s = static_cast<unsigned char>(aaSymbols[i]);
    const unsigned char r = static_cast<unsigned char>(aaSymbolSources[i]);
    const AminoAcid& record = aaTable[r];
    // The pK values as the JSON form writes them: the shortest text that reads back.
    out.write(std::string(1, static_cast<char>(s)) + "\t" + std::string(1, static_cast<char>(r)) +
              "\t" + column(record.id) + "\t" + column(record.formula) + "\t" +
              fixed10(aaMass[s]) + "\t" + json_number(aaPkCterm[s]) + "\t" +
              json_number(aaPkNterm[s]) + "\t" + json_number(aaPkAside[s]) + "\t" +
              json_number(aaPkBside[s]) + "\n");
  }
  out.write("\n");
  out.write("N-term\t" + column(get_n_term()) + "\t" + column(get_n_term_formula()) + "\n");
  out.write("C-term\t" + column(get_c_term()) + "\t" + column(get_c_term_formula()) + "\n");
  out.write("cysMod\t" + column(get_cys_mod()) + "\n");
  out.write("variableNTermMass\t" + fixed10(variableNTermMass) + "\n");
  out.write("variableCTermMass\t" + fixed10(variableCTermMass) + "\n");
  for (const ListEntry& list : kLists) {
    out.write(std::string(list.name) + "\t" + column(*list.list) + "\n");
  }
}

void print_json(Output& out) {
  out.write("{\"residues\": [");
  const size_t n = std::strlen(aaSymbols);
  for (size_t i = 0; i < n; ++i) {
    const unsigned char s = static_cast<unsigned char>(aaSymbols[i]);
    const unsigned char r = static_cast<unsigned char>(aaSymbolSources[i]);
    const AminoAcid& record = aaTable[r];
    const char symbol[2] = {static_cast<char>(s), '\0'};
    const char source[2] = {static_cast<char>(r), '\0'};
    out.write(std::string(i == 0 ? "\n  " : ",\n  ") + "{\"symbol\": " + json_string(symbol) +
              ", \"source\": " + json_string(source) + ", \"id\": " + json_string(record.id) +
              ", \"formula\": " + json_string(record.formula) +
              ", \"mass\": " + json_number(aaMass[s]) + ", \"pk\": [" +
              json_number(aaPkCterm[s]) + ", " + json_number(aaPkNterm[s]) + ", " +
              json_number(aaPkAside[s]) + ", " + json_number(aaPkBside[s]) + "]}");
  }
  out.write("],\n \"nterm\": {\"name\": " + json_string(get_n_term()) +
            ", \"formula\": " + json_string(get_n_term_formula()) + "},\n");
  out.write(" \"cterm\": {\"name\": " + json_string(get_c_term()) +
            ", \"formula\": " + json_string(get_c_term_formula()) + "},\n");
  out.write(" \"cysMod\": " + json_string(get_cys_mod()) + ",\n");
  out.write(" \"variableNTermMass\": " + json_number(variableNTermMass) + ",\n");
  out.write(" \"variableCTermMass\": " + json_number(variableCTermMass) + ",\n");
  out.write(" \"lists\": {");
  bool first = true;
  for (const ListEntry& list : kLists) {
    out.write(std::string(first ? "" : ", ") + "\"" + list.name + "\": " + json_string(*list.list));
    first = false;
  }
  out.write("}}\n");
}

}  // namespace

int run_residues(const std::vector<std::string>& args) {
  const ParsedOptions options = parse_options(args, with_selection({{"--json", OptionKind::kFlag}}));
  if (!options.operands.empty()) throw UsageError("residues takes no operands");
  load_with_selection(selection_from(options));
  ensure_aa_table();
  Output out;
  if (options.has("--json")) {
    print_json(out);
  } else {
    print_text(out);
  }
  return kExitOk;
}

}  // namespace pxchem
