// The digest options, the proteins and the chemistry of pxchem digest and candidates.
#include "tools/digest_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "chemconfig/config_loader.h"
#include "common/text_conversion.h"
#include "tools/pxchem.h"
#include "tools/selection_check.h"

namespace pxchem {

// An option added here must also be read: --fasta is taken up by read_proteins, the others by
// digest_options.
const std::vector<OptionSpec> kDigestOptions = {
    {"--rule", OptionKind::kValue},       {"--missed", OptionKind::kValue},
    {"--semi", OptionKind::kFlag},        {"--nonspecific", OptionKind::kFlag},
    {"--min-length", OptionKind::kValue}, {"--max-length", OptionKind::kValue},
    {"--min-mass", OptionKind::kValue},   {"--max-mass", OptionKind::kValue},
    {"--keep-met", OptionKind::kFlag},    {"--fasta", OptionKind::kValue},
};

// Accepts 0 to 1,000,000,000, so the result fits the 32-bit int that digest_options casts --missed
// to. The whole text must be digits to its end: "12x" stops at the x and is refused, while "007"
// gives 7.
long whole_number(const std::string& text, const char* option) {
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // Empty text needs its own test, because strtol returns 0 for it with end at the terminator. The
  // tests of the first character refuse a '+' or a space, which strtol would skip over.
  if (text.empty() || *end != '\0' || errno != 0 || v < 0 || text[0] == '+' || text[0] == ' ' ||
      v > 1000000000L) {
    throw UsageError(std::string(option) + " needs a whole number of 0 or more, not '" +
                     printable_text(text) + "'");
  }
  return v;
}

namespace {

double mass_bound(const std::string& text, const char* option) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // strtod also reads "inf" and "nan", and turns "1e999" into infinity; isfinite refuses all
  // three, and a NaN would pass the v < 0.0 test. Exponents are allowed: "1e3" is 1000.
  if (text.empty() || *end != '\0' || !std::isfinite(v) || v < 0.0) {
    throw UsageError(std::string(option) + " needs a mass in Da of 0 or more, not '" +
                     printable_text(text) + "'");
  }
  return v;
}

}  // namespace

// Starts from the library's defaults and overwrites only what the command line gives. run_digest
// calls it before read_proteins, so contradictory options are refused before a FASTA file is
// opened.
ptx::DigestOptions digest_options(const ParsedOptions& options) {
  ptx::DigestOptions o;
  const std::string* enzyme = options.value("--enzyme");
  const std::string* rule = options.value("--rule");
  if (enzyme != nullptr && rule != nullptr) {
    throw UsageError("--enzyme and --rule both name the cleavage: give one");
  }
  if (enzyme != nullptr) o.enzyme = *enzyme;
  if (rule != nullptr) {
    // The parse serves only as a check: the options carry the rule's text on. The offset counts
    // from 0 and the message from 1, so an error at offset 0 is reported at position 1.
    const ptx::RuleResult read = ptx::parse_cleavage_rule(*rule);
    if (!read.ok) {
      throw UsageError("--rule '" + printable_text(*rule) + "': at position " +
                       std::to_string(read.offset + 1) + ": " + read.message +
                       " (RULE is SIDE:CLEAVE:BLOCK, several joined by ';': C:KR:P is Trypsin)");
    }
    o.rule = *rule;
    o.use_rule = true;
  }
  if (options.has("--semi") && options.has("--nonspecific")) {
    throw UsageError("--semi and --nonspecific are two specificities: give one");
  }
  if (options.has("--semi")) o.specificity = ptx::Specificity::kSemi;
  if (options.has("--nonspecific")) o.specificity = ptx::Specificity::kNone;
  if (const std::string* v = options.value("--missed")) {
    o.missed_cleavages = static_cast<int>(whole_number(*v, "--missed"));
  }
  if (const std::string* v = options.value("--min-length")) {
    o.min_length = static_cast<size_t>(whole_number(*v, "--min-length"));
  }
  if (const std::string* v = options.value("--max-length")) {
    o.max_length = static_cast<size_t>(whole_number(*v, "--max-length"));
    // The tests below take a max_length of 0 as no limit given, so an explicit 0 is refused rather
    // than passing for that. --max-mass is treated the same way.
    if (o.max_length == 0) throw UsageError("--max-length needs a whole number of 1 or more");
  }
  if (const std::string* v = options.value("--min-mass")) o.min_mass = mass_bound(*v, "--min-mass");
  if (const std::string* v = options.value("--max-mass")) {
    o.max_mass = mass_bound(*v, "--max-mass");
    if (o.max_mass == 0.0) throw UsageError("--max-mass needs a mass above 0");
  }
  o.keep_met = options.has("--keep-met");
  const bool unspecific = !o.use_rule && o.enzyme == "unspecific";
  // The number of peptides grows with the square of the length: a protein of 1,000 residues has
  // 1,000 * 1,001 / 2 = 500,500 of them, hence the required upper length.
  if ((o.specificity == ptx::Specificity::kNone || unspecific) && o.max_length == 0) {
    throw UsageError(std::string(unspecific ? "the enzyme 'unspecific'" : "--nonspecific") +
                     " gives every peptide of a protein: it needs --max-length");
  }
  // Without --min-length the comparison is with the library's default minimum, so --max-length
  // alone can fail here. Equal bounds pass and keep a single length.
  if (o.max_length != 0 && o.max_length < o.min_length) {
    throw UsageError("--max-length " + std::to_string(o.max_length) + " is below --min-length " +
                     std::to_string(o.min_length));
  }
  if (o.max_mass != 0.0 && o.max_mass < o.min_mass) {
    throw UsageError("--max-mass is below --min-mass");
  }
  return o;
}

std::vector<ptx::Protein> read_proteins(const ParsedOptions& options, const char* command,
                                        bool operands_allowed) {
  const std::string* fasta = options.value("--fasta");
  const std::vector<std::string>& operands = options.operands;
  if (fasta != nullptr && !operands.empty()) {
    throw UsageError(std::string(command) + " takes sequences or --fasta, not both");
  }
  if (fasta == nullptr && (operands.empty() || !operands_allowed)) {
    throw UsageError(std::string(command) +
                     (operands_allowed ? " needs a sequence or --fasta PATH" : " needs --fasta PATH"));
  }
  std::vector<ptx::Protein> proteins;
  if (fasta == nullptr) {
    for (size_t i = 0; i < operands.size(); ++i) {
      ptx::Protein protein;
      // Sequences given as operands have no name, so their place counted from 1 stands in: the
      // second one's rows begin with 2.
      protein.accession = std::to_string(i + 1);
      ptx::FastaProblem problem;
      // A sequence that cannot be read ends the command, whereas a FASTA file's faulty protein is
      // left out with a warning.
      if (!ptx::read_protein_sequence(operands[i], &protein.sequence, &problem)) {
        throw InputError("sequence '" + printable_text(operands[i]) + "': " + problem.message);
      }
      proteins.push_back(std::move(protein));
    }
    return proteins;
  }
  ptx::FastaResult read = ptx::read_fasta(*fasta, ptx::FastaPolicy::kSkip);
  if (!read.ok) throw InputError(read.error);
  std::vector<std::string> warnings;
  for (const ptx::FastaProblem& problem : read.problems) {
    warnings.push_back(printable_text(*fasta) + ": " + problem.message +
                       (problem.kind == ptx::FastaProblemKind::kTextBeforeHeader ? ": left out"
                                                                                : ": protein left out"));
  }
  // Printed before the test for an empty result, so that when every protein was left out the
  // reasons precede the error.
  print_warnings(warnings);
  if (read.proteins.empty()) {
    throw InputError(printable_text(*fasta) + ": no protein to digest");
  }
  // A member of a local is not moved from implicitly on return; without std::move the whole list
  // would be copied.
  return std::move(read.proteins);
}

std::shared_ptr<const ptx::Chemistry> loaded_chemistry(const Selection& selection) {
  const ptx::ConfigurationResult read = ptx::read_configuration(configuration_directory());
  if (!read.ok()) {
    // Only the first diagnostic is reported, and the fixed text keeps an empty list from being
    // indexed. The build below follows the same pattern.
    throw InputError(read.diagnostics.empty() ? "the configuration cannot be read"
                                              : read.diagnostics[0].message);
  }
  ptx::ChemistryResult built = ptx::build_chemistry(*read.configuration, library_selection(selection));
  if (!built.ok()) {
    throw InputError(built.diagnostics.empty() ? "the chemistry cannot be built"
                                               : built.diagnostics[0].message);
  }
  return built.chemistry;
}

}  // namespace pxchem
