// pxchem candidates: the peptides of a digest whose precursor m/z at a charge lies within a
// tolerance of an observed m/z, through the library's candidate index over the chemistry the
// selection gives (its variable residue forms, at most --max-mods a peptide).
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/text_conversion.h"
#include "digestion/digestion.h"
#include "tools/charges.h"
#include "tools/digest_options.h"
#include "tools/input_source.h"
#include "tools/options.h"
#include "tools/pxchem.h"
#include "tools/row_writer.h"
#include "tools/selection_check.h"
#include "tools/text_output.h"

namespace pxchem {

namespace {

// One observed m/z with the charge it is matched at. Both members pass observed_mz and one_charge
// first, so mz is finite and above 0 and charge lies from 1 to kMaxCharge. Its place in the
// vector, counted from 1, becomes the "query" column.
struct Query {
  double mz;
  int charge;
};

// The whole text must be one number: for "500.25x" strtod stops at the x, so *end is not the
// terminator and the value is refused. The empty text needs its own test because there end already
// points at the terminator. An overflow comes back infinite and fails isfinite.
double observed_mz(const std::string& text, const std::string& where) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !std::isfinite(v) || v <= 0.0) {
    throw UsageError(where + " needs an m/z above 0, not '" + printable_text(text) + "'");
  }
  return v;
}

// The count is taken after parse_charges has merged its ranges, so "2,2" and "2-2" pass as the
// single charge 2, while "2-3" is refused here. Malformed text has already thrown inside
// parse_charges.
int one_charge(const std::string& text, const char* option) {
  const std::vector<int> charges = parse_charges(text, option);
  if (charges.size() != 1) {
    throw UsageError(std::string(option) + " takes one charge here, not '" + printable_text(text) + "'");
  }
  return charges[0];
}

// The queries: each --mz at --charge, or the lines "MZ CHARGE" of --file (blank lines and
// lines starting with '#' skipped).
std::vector<Query> read_queries(const ParsedOptions& options) {
  std::vector<Query> queries;
  const bool file = options.has("--file");
  const std::vector<std::string>& mzs = options.values("--mz");
  // The two sides are equal just when both sources are given or neither is; the value of file then
  // picks the message.
  if (file == !mzs.empty()) {
    throw UsageError(file ? "candidates takes --mz or --file, not both"
                          : "candidates needs an observed m/z: --mz MZ --charge Z, or --file PATH");
  }
  if (!file) {
    const std::string* charge = options.value("--charge");
    if (charge == nullptr) throw UsageError("--mz needs --charge Z");
    const int z = one_charge(*charge, "--charge");
    for (const std::string& mz : mzs) queries.push_back({observed_mz(mz, "--mz"), z});
    return queries;
  }
  if (options.has("--charge")) throw UsageError("--file gives each m/z its charge: no --charge");
  // The reader gets a ParsedOptions with nothing but --file, so the command's operands and other
  // options do not reach it.
  ParsedOptions lines_only;
  lines_only.given["--file"] = options.values("--file");
  const InputSource input(lines_only, "candidates", InputKind::kFormulas);
  for (size_t i = 0; i < input.items().size(); ++i) {
    const Line& line = input.items()[i];
    const std::string text(line.text, line.length);
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos || text[first] == '#') continue;
    // For "  500.25 2 " the positions are first 2, gap 8, second 9 and end 10, and nothing but
    // blanks follows, so the line is taken. A missing part stays npos through the chain: "500.25"
    // alone ends with second npos and is refused, as is a third word.
    const size_t gap = text.find_first_of(" \t", first);
    const size_t second = gap == std::string::npos ? gap : text.find_first_not_of(" \t", gap);
    const size_t end = second == std::string::npos ? second : text.find_first_of(" \t", second);
    const std::string where = "line " + std::to_string(i + 1);
    if (second == std::string::npos ||
        (end != std::string::npos && text.find_first_not_of(" \t", end) != std::string::npos)) {
      throw InputError(where + ": a line is 'MZ CHARGE', not '" + printable_text(text) + "'");
    }
    // A bad value in the file is a fault of the input and not of the command line, so the
    // UsageError becomes an InputError. Its message already names the line, since where stands in
    // for the option name.
    try {
      // When the charge ends the line, end is npos and the count end - second is still huge, which
      // substr cuts to the rest of the text.
      queries.push_back({observed_mz(text.substr(first, gap - first), where),
                         one_charge(text.substr(second, end - second), where.c_str())});
    } catch (const UsageError& e) {
      throw InputError(e.what());
    }
  }
  return queries;
}

}  // namespace

int run_candidates(const std::vector<std::string>& args) {
  std::vector<OptionSpec> specs = with_selection(kDigestOptions);
  specs.insert(specs.end(), kRowFormatOptions.begin(), kRowFormatOptions.end());
  specs.insert(specs.end(), {{"--mz", OptionKind::kRepeated},
                             {"--charge", OptionKind::kValue},
                             {"--file", OptionKind::kValue},
                             {"--tolerance", OptionKind::kValue},
                             {"--max-mods", OptionKind::kValue},
                             {"--strict", OptionKind::kFlag}});
  const ParsedOptions options = parse_options(args, specs);
  if (!options.operands.empty()) {
    throw UsageError("candidates takes its proteins from --fasta, not '" +
                     printable_text(options.operands[0]) + "'");
  }
  const RowFormat format = row_format(options, "candidates");
  const ptx::DigestOptions digest = digest_options(options);
  ptx::Tolerance tolerance;
  if (const std::string* t = options.value("--tolerance")) {
    std::string why;
    if (!ptx::parse_tolerance(*t, &tolerance, &why)) {
      throw UsageError("--tolerance '" + printable_text(*t) + "': " + why);
    }
  }
  const int max_mods = options.has("--max-mods")
                           ? static_cast<int>(whole_number(*options.value("--max-mods"), "--max-mods"))
                           : 2;
  set_strict_warnings(options.has("--strict"));
  const Selection selection = selection_from(options);
  // Queries are parsed before the proteins are read and the index is built, so a malformed one is
  // refused before that work.
  const std::vector<Query> queries = read_queries(options);

  // The index refers to proteins by position in this vector, so it must stay unchanged and in
  // order until the last row is written.
  const std::vector<ptx::Protein> proteins = read_proteins(options, "candidates", false);
  load_with_selection(selection);
  refuse_strict_warnings();
  const std::shared_ptr<const ptx::Chemistry> chemistry = loaded_chemistry(selection);
  const ptx::CandidateIndexResult built =
      ptx::build_candidate_index(*chemistry, proteins, digest, max_mods);
  if (!built.ok()) throw InputError(built.error);
  const ptx::CandidateIndex& index = *built.index;

  Output out;
  RowWriter rows(out, format,
                 {{"query"}, {"mz"}, {"charge"}, {"sequence"}, {"protein"}, {"mass"},
                  {"error_ppm"}},
                 true);
  // One vector serves all queries; what it holds after each call is written as that query's rows.
  // A query without candidates writes no row, which leaves a gap in the query numbers.
  std::vector<ptx::Candidate> found;
  for (size_t q = 0; q < queries.size(); ++q) {
    index.query(queries[q].mz, queries[q].charge, tolerance, &found);
    for (const ptx::Candidate& c : found) {
      rows.integer(static_cast<long long>(q + 1));
      rows.fixed(queries[q].mz);
      rows.integer(queries[q].charge);
      const std::string sequence = index.sequence(c.entry);
      rows.text(sequence.data(), sequence.size());
      std::string accessions;
      for (uint32_t p : index.proteins(c.entry)) {
        if (!accessions.empty()) accessions += ';';
        accessions += proteins[p].accession;
      }
      rows.text(accessions.data(), accessions.size());
      rows.fixed(index.mass(c.entry));
      rows.fixed(c.error_ppm);
      rows.end_row();
    }
  }
  rows.finish();
  out.flush();
  return kExitOk;
}

}  // namespace pxchem
