// Digests of proteins over a chemistry: where the rule cuts, which peptides the options take,
// and their masses (digestion/digestion.h).
#include <algorithm>
#include <cstring>
#include <cstdint>
#include <string>
#include <vector>

#include "chemistry/chemistry_data.h"
#include "common/text_conversion.h"
#include "digestion/digestion.h"
#include "digestion/digest_internal.h"
#include "peptide/chemistry.h"
#include "residues/amino_acids.h"

namespace ptx {

namespace {

// The cut table indexes by letter - 'A'.
constexpr bool upper_case_letters(const char* p) {
  // Recurses until the terminating null, so an empty string passes. A lower-case letter would
  // break the table's indexing: 'o' gives 'o' - 'A' = 46, past its 26 rows.
  return *p == '\0' || (*p >= 'A' && *p <= 'Z' && upper_case_letters(p + 1));
}
static_assert(upper_case_letters(kWeighedResidueLetters), "the weighed residues are A to Z");

// The plan keeps its defaults otherwise: ok is false and cuts is null, which digest_protein checks
// for.
DigestPlan plan_error(const std::string& message) {
  DigestPlan plan;
  plan.error = message;
  return plan;
}

}  // namespace

DigestPlan plan_digest(const Chemistry& chemistry, const DigestOptions& options) {
  DigestPlan plan;
  bool unspecific = false;
  if (options.use_rule) {
    const RuleResult read = parse_cleavage_rule(options.rule);
    if (!read.ok) {
      // The parser's offset counts from 0 and the message from 1, so a fault at offset 0 is
      // reported at position 1.
      return plan_error("rule '" + printable_text(options.rule) + "': at position " +
                        std::to_string(read.offset + 1) + ": " + read.message);
    }
    plan.rule = read.rule;
  } else {
    const Enzyme* enzyme = find_enzyme(options.enzyme);
    if (enzyme == nullptr) {
      return plan_error("no enzyme '" + printable_text(options.enzyme) +
                        "'; the enzymes are " + enzyme_list());
    }
    // With an unspecific enzyme plan.rule stays empty, so the cut table holds no cut and each
    // peptide gets a missed count of 0.
    unspecific = enzyme->unspecific;
    // An enzyme that cuts everywhere takes every peptide up to the maximum length: no site
    // is a missed one.
    if (!unspecific) plan.rule = parse_cleavage_rule(enzyme->rule).rule;
    // Set only by the enzyme's name: a rule given as text that cuts after M still weighs that M as
    // M.
    plan.lactone = options.enzyme == kCnbrEnzyme;
  }
  // digest_with casts this count to size_t, where -1 would become a huge number of allowed misses.
  if (options.missed_cleavages < 0) return plan_error("missed cleavages must be 0 or more");
  plan.specificity = unspecific ? Specificity::kNone : options.specificity;
  // The nonspecific walk ends each start's peptides at b + max_length, so a maximum of 0 would
  // give no peptides at all, not unbounded ones.
  if (plan.specificity == Specificity::kNone && options.max_length == 0) {
    return plan_error(unspecific ? "the enzyme 'unspecific' cuts everywhere: it needs a maximum length"
                                 : "a nonspecific digest needs a maximum length");
  }
  if (options.max_length != 0 && options.max_length < options.min_length) {
    return plan_error("the maximum length " + std::to_string(options.max_length) +
                      " is below the minimum length " + std::to_string(options.min_length));
  }
  // Written as negated comparisons so that NaN is refused too, since NaN >= 0.0 is false. A
  // maximum of 0 means no bound and is not compared with the minimum.
  if (!(options.min_mass >= 0.0) || !(options.max_mass >= 0.0) ||
      (options.max_mass != 0.0 && options.max_mass < options.min_mass)) {
    return plan_error("the mass bounds must be 0 or more, the maximum not below the minimum");
  }
  const PeptideChemistry& weights = chemistry.data().peptide;
  if (!chemistry.data().peptide_error.empty()) return plan_error(chemistry.data().peptide_error);
  // digest_with reads the mass of 'o' without a check of its own, so a chemistry lacking it has to
  // be refused here.
  if (plan.lactone && !weights.known[static_cast<unsigned char>('o')]) {
    return plan_error(
        "CNBr weighs the M at each cut as the homoserine lactone 'o', which this chemistry "
        "lacks: build it with the enzyme setting CNBr (and an aa 'o' in the configuration)");
  }
  // The table takes its accepted letters from this chemistry, so the plan belongs with the same
  // chemistry when it is digested with. Copies of the plan share the one table.
  plan.cuts = std::make_shared<DigestCuts>(plan.rule, weights);
  plan.ok = true;
  return plan;
}

DigestCuts::DigestCuts(const CleavageRule& rule, const PeptideChemistry& weights) {
  // Has to come before the loop, which overwrites the accepted letters. 0xFF cannot be mistaken
  // for an index, as those run from 0 to 25.
  std::memset(code, kNotTaken, sizeof code);
  for (const char* p = kWeighedResidueLetters; *p != '\0'; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    letter[c] = weights.known[c] && weights.whole[c];
    if (letter[c]) code[c] = static_cast<unsigned char>(c - 'A');  // the twenty are A to Z
  }
  for (const CleavageSite& site : rule.sites) {
    bool cleaves[26] = {}, blocks[26] = {};
    for (const char c : site.cleave) {
      for (int a = 0; a < 26; ++a) cleaves[a] = cleaves[a] || c == '*' || c == 'A' + a;
    }
    for (const char c : site.block) {
      if (c >= 'A' && c <= 'Z') blocks[c - 'A'] = true;
    }
    for (int a = 0; a < 26; ++a) {
      // For "C:KR:P", K is row 10 and P column 15: cut[10][15] stays false, while the rest of row
      // 10 becomes true.
      for (int b = 0; b < 26; ++b) {
        // C: a cut after a (the residue before) unless b blocks; N: before b unless a blocks.
        const bool at = site.side == 'C' ? cleaves[a] && !blocks[b] : cleaves[b] && !blocks[a];
        // Sites are joined by OR, so a block in one site does not undo a cut that another site
        // makes.
        cut[a][b] = cut[a][b] || at;
      }
    }
  }
}

namespace digest_detail {

std::string protein_letters_error(const PeptideChemistry& weights, const Protein& protein) {
  // The twenty residues only: B, Z and X would weigh as D, E and L.
  static const struct Residues {
    // Runs once, at the first call, after the array's own initializer has cleared it; the language
    // makes other threads wait for it.
    Residues() {
      for (const char* p = kWeighedResidueLetters; *p != '\0'; ++p) is[static_cast<unsigned char>(*p)] = true;
    }
    bool is[256] = {};
  } kResidues;
  for (size_t i = 0; i < protein.sequence.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(protein.sequence[i]);
    if (kResidues.is[c] && weights.known[c] && weights.whole[c]) continue;
    // One of the three tests failed, so a known residue reaching this point can only have failed
    // on its count.
    const bool residue = kResidues.is[c];
    return "protein '" + printable_text(protein.accession) + "': residue " +
           std::to_string(i + 1) + " '" + printable_text(protein.sequence.substr(i, 1)) + "' " +
           (residue && weights.known[c] ? "weighs with a count below 0 under this selection"
                                        : "is not one of the twenty residues");
  }
  return "";
}

}  // namespace digest_detail

using digest_detail::CutTable;

std::string digest_protein(const Chemistry& chemistry, const DigestPlan& plan,
                           const DigestOptions& options, const Protein& protein, uint32_t index,
                           std::vector<DigestPeptide>* out) {
  const PeptideChemistry& weights = chemistry.data().peptide;
  // Tested before the table is dereferenced below; a default or failed plan has none.
  if (plan.cuts == nullptr) return "the digest plan was not made (plan_digest)";
  const size_t before = out->size();
  if (!digest_detail::digest_with(weights, *plan.cuts, plan, options, protein, index,
                                  digest_detail::AppendPeptides{out})) {
    // The letter scan refuses a protein before its first peptide is appended, so the caller's list
    // keeps what it held on entry.
    out->resize(before);
    return digest_detail::protein_letters_error(weights, protein);
  }
  return "";
}

DigestResult digest(const Chemistry& chemistry, const std::vector<Protein>& proteins,
                    const DigestOptions& options) {
  DigestResult result;
  const DigestPlan plan = plan_digest(chemistry, options);
  if (!plan.ok) {
    result.error = plan.error;
    return result;
  }
  const PeptideChemistry& weights = chemistry.data().peptide;
  const CutTable& table = *plan.cuts;
  for (size_t i = 0; i < proteins.size(); ++i) {
    if (!digest_detail::digest_with(weights, table, plan, options, proteins[i],
                                    static_cast<uint32_t>(i),
                                    digest_detail::AppendPeptides{&result.peptides})) {
      result.error = digest_detail::protein_letters_error(weights, proteins[i]);
      // One refused protein fails the whole digest: the peptides of the proteins before it are
      // dropped too.
      result.peptides.clear();
      return result;
    }
  }
  result.ok = true;
  return result;
}

std::string peptide_sequence(const Protein& protein, const DigestPeptide& peptide) {
  // Places are 1-based with the end included: start 3 and end 5 give substr(2, 3). The peptide
  // must come from this protein, as substr throws when the start lies beyond the sequence.
  std::string text = protein.sequence.substr(peptide.start - 1, peptide.end - peptide.start + 1);
  if (peptide.lactone && !text.empty()) text.back() = 'o';
  return text;
}

}  // namespace ptx
