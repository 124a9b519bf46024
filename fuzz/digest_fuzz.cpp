// libFuzzer target over digestion: FASTA text, a cleavage rule and digest options from arbitrary
// bytes, over the shipped configuration with Oxidation (M) variable. Checked against plain
// models of the same rules:
// - every protein read holds only the twenty residues, has an accession of its own, and the
//   refusing reading succeeds exactly when the skipping one reports no problem;
// - a rule the grammar reads, written back (rule_text), reads as the same rule;
// - every peptide lies in its protein, its residues beside it are the protein's, its missed
//   cleavages are the rule's sites inside it (each site evaluated straight from the rule), both
//   ends are sites or protein ends as the specificity says, and its mass is peptide_mass's for
//   its letters, bit for bit;
// - the candidate index finds each peptide at its own m/z.
//
// Input: an options byte (missed cleavages, specificity, initiator methionine), the rule up to
// a NUL byte (none: Trypsin), the FASTA text (the rest).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "digestion/digestion.h"
#include "peptide/peptide.h"

namespace {

const ptx::Chemistry& chemistry() {
  static std::shared_ptr<const ptx::Chemistry> built = [] {
    const ptx::ConfigurationResult read = ptx::read_configuration(PTX_SHIPPED_PARAMS);
    if (!read.ok()) std::abort();
    ptx::Selection selection;
    selection.variable = {"Oxidation (M)"};
    selection.mode = "variable";
    ptx::ChemistryResult result = ptx::build_chemistry(*read.configuration, selection);
    if (!result.ok()) std::abort();
    return result.chemistry;
  }();
  return *built;
}

void check(bool condition) {
  if (!condition) std::abort();
}

// Whether the rule cuts between s[p - 1] and s[p], from its sites as written.
bool cuts_at(const ptx::CleavageRule& rule, const std::string& s, size_t p) {
  for (const ptx::CleavageSite& site : rule.sites) {
    const char at = site.side == 'C' ? s[p - 1] : s[p];
    const char beside = site.side == 'C' ? s[p] : s[p - 1];
    const bool cleaves = site.cleave == "*" || site.cleave.find(at) != std::string::npos;
    if (cleaves && site.block.find(beside) == std::string::npos) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  const uint8_t flags = data[0];
  const char* text = reinterpret_cast<const char*>(data + 1);
  const size_t rest = size - 1;
  const char* nul = static_cast<const char*>(std::memchr(text, '\0', rest));
  const std::string rule = nul != nullptr ? std::string(text, nul) : "";
  const char* fasta = nul != nullptr ? nul + 1 : text;
  const size_t fasta_size = rest - static_cast<size_t>(fasta - text);

  const ptx::FastaResult skipped = ptx::parse_fasta(fasta, fasta_size, ptx::FastaPolicy::kSkip);
  check(skipped.ok);
  const ptx::FastaResult refused = ptx::parse_fasta(fasta, fasta_size, ptx::FastaPolicy::kRefuse);
  check(refused.ok == skipped.problems.empty());
  std::set<std::string> accessions;
  for (const ptx::Protein& p : skipped.proteins) {
    check(!p.sequence.empty());
    check(accessions.insert(p.accession).second);
    for (const char c : p.sequence) check(std::strchr("ACDEFGHIKLMNPQRSTVWY", c) != nullptr && c != '\0');
  }

  ptx::DigestOptions options;
  options.missed_cleavages = flags & 3;
  const int specificity = (flags >> 2) & 3;
  options.specificity = specificity == 1 ? ptx::Specificity::kSemi
                        : specificity == 2 ? ptx::Specificity::kNone
                                           : ptx::Specificity::kFull;
  options.max_length = options.specificity == ptx::Specificity::kNone || (flags & 16) ? 12 : 0;
  options.keep_met = (flags & 32) != 0;
  if (!rule.empty()) {
    options.use_rule = true;
    options.rule = rule;
    const ptx::RuleResult read = ptx::parse_cleavage_rule(rule);
    if (!read.ok) {
      check(read.offset <= rule.size());
      check(!ptx::digest(chemistry(), skipped.proteins, options).ok);
      return 0;
    }
    // Written back, it reads as the same rule (letters given twice are taken once).
    const std::string written = ptx::rule_text(read.rule);
    const ptx::RuleResult again = ptx::parse_cleavage_rule(written);
    check(again.ok && ptx::rule_text(again.rule) == written);
  }
  const ptx::DigestPlan plan = ptx::plan_digest(chemistry(), options);
  check(plan.ok);
  const ptx::DigestResult digest = ptx::digest(chemistry(), skipped.proteins, options);
  check(digest.ok);
  for (const ptx::DigestPeptide& p : digest.peptides) {
    const std::string& s = skipped.proteins[p.protein].sequence;
    check(p.start >= 1 && p.start <= p.end && p.end <= s.size());
    check(p.before == (p.start > 1 ? s[p.start - 2] : '-'));
    check(p.after == (p.end < s.size() ? s[p.end] : '-'));
    int missed = 0;
    for (size_t q = p.start; q < p.end; ++q) missed += cuts_at(plan.rule, s, q) ? 1 : 0;
    check(p.missed == missed);
    const bool start_site = p.start == 1 || cuts_at(plan.rule, s, p.start - 1) ||
                            (p.start == 2 && !options.keep_met && s[0] == 'M');
    const bool end_site = p.end == s.size() || cuts_at(plan.rule, s, p.end);
    if (plan.specificity == ptx::Specificity::kFull) check(start_site && end_site);
    if (plan.specificity == ptx::Specificity::kSemi) check(start_site || end_site);
    if (plan.specificity != ptx::Specificity::kNone) check(missed <= options.missed_cleavages);
    const std::string letters = ptx::peptide_sequence(skipped.proteins[p.protein], p);
    double mass = 0.0;
    check(peptide_mass(chemistry(), letters.data(), letters.size(), false, &mass).ok());
    check(mass == p.mass);
  }
  const ptx::CandidateIndexResult index =
      ptx::build_candidate_index(chemistry(), skipped.proteins, options, 1);
  check(index.ok());
  std::vector<ptx::Candidate> found;
  for (const ptx::DigestPeptide& p : digest.peptides) {
    const std::string letters = ptx::peptide_sequence(skipped.proteins[p.protein], p);
    index.index->query(peptide_mz(p.mass, 2), 2, ptx::Tolerance{1.0, true}, &found);
    bool seen = false;
    for (const ptx::Candidate& c : found) seen = seen || index.index->sequence(c.entry) == letters;
    check(seen);
  }
  return 0;
}
