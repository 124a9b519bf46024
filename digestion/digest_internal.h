// Internal to the digestion module: where a rule cuts and the walk over a protein's peptides,
// shared by the digest and the candidate index.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "digestion/digestion.h"
#include "peptide/chemistry.h"

namespace ptx {
namespace digest_detail {

// Whether the rule cuts between two upper-case residues: cut[before - 'A'][after - 'A'].
struct CutTable {
  explicit CutTable(const CleavageRule& rule);
  bool cut[26][26] = {};
};

// "" when every residue of the protein is an upper-case letter the chemistry weighs with no
// count below 0; otherwise the message naming the protein and the place.
std::string protein_letters_error(const PeptideChemistry& weights, const Protein& protein);

// Calls emit(const DigestPeptide&) for each peptide of the protein the plan and options take,
// by start, then end. The protein's letters are checked (protein_letters_error).
template <class Emit>
void digest_with(const PeptideChemistry& weights, const CutTable& table, const DigestPlan& plan,
                 const DigestOptions& options, const Protein& protein, uint32_t index,
                 Emit&& emit) {
  const std::string& s = protein.sequence;
  const size_t n = s.size();
  if (n == 0) return;
  // The places the rule cuts at (between s[p - 1] and s[p]), then the protein's end.
  std::vector<uint32_t> cuts;
  std::vector<char> is_cut(n + 1, 0), is_start(n + 1, 0);
  for (size_t p = 1; p < n; ++p) {
    if (table.cut[s[p - 1] - 'A'][s[p] - 'A']) {
      cuts.push_back(static_cast<uint32_t>(p));
      is_cut[p] = 1;
      is_start[p] = 1;
    }
  }
  cuts.push_back(static_cast<uint32_t>(n));
  is_start[0] = 1;
  // The initiator methionine: the protein is also digested from its second residue.
  const bool met = !options.keep_met && n > 1 && s[0] == 'M';
  if (met) is_start[1] = 1;
  const size_t missed = static_cast<size_t>(options.missed_cleavages);
  const size_t max_length = options.max_length;
  const double c_term = weights.c_term_mono;
  const double lactone_mass = weights.mono[static_cast<unsigned char>('o')];

  auto take = [&](size_t b, size_t e, size_t m, std::vector<DigestPeptide>* into) {
    const size_t length = e - b;
    if (length < options.min_length || (max_length != 0 && length > max_length)) return;
    DigestPeptide p;
    p.lactone = plan.lactone && e < n && is_cut[e] && s[e - 1] == 'M';
    double mass = weights.n_term_mono;
    const size_t last = p.lactone ? e - 1 : e;
    for (size_t i = b; i < last; ++i) mass += weights.mono[static_cast<unsigned char>(s[i])];
    if (p.lactone) mass += lactone_mass;
    mass += c_term;
    if (mass < options.min_mass || (options.max_mass != 0.0 && mass > options.max_mass)) return;
    p.protein = index;
    p.start = static_cast<uint32_t>(b + 1);
    p.end = static_cast<uint32_t>(e);
    p.missed = static_cast<int>(m);
    p.before = b > 0 ? s[b - 1] : '-';
    p.after = e < n ? s[e] : '-';
    p.mass = mass;
    if (into != nullptr) {
      into->push_back(p);
    } else {
      emit(p);
    }
  };
  // The index of the first cut (or the end) after place b.
  auto first_cut_after = [&](size_t b) {
    return static_cast<size_t>(std::upper_bound(cuts.begin(), cuts.end(), b) - cuts.begin());
  };

  if (plan.specificity == Specificity::kFull) {
    for (size_t b = 0; b < n; ++b) {
      if (!is_start[b]) continue;
      const size_t k = first_cut_after(b);
      for (size_t j = 0; j <= missed && k + j < cuts.size(); ++j) {
        const size_t e = cuts[k + j];
        if (max_length != 0 && e - b > max_length) break;
        take(b, e, j, nullptr);
      }
    }
    return;
  }
  if (plan.specificity == Specificity::kNone) {
    for (size_t b = 0; b < n; ++b) {
      size_t m = 0;
      const size_t stop = std::min(n, b + max_length);
      for (size_t e = b + 1; e <= stop; ++e) {
        take(b, e, m, nullptr);
        if (e < n && is_cut[e]) ++m;
      }
    }
    return;
  }
  // Semi-specific: a specific start and any end, then a specific end and a start that is not
  // one, sorted by start and end.
  std::vector<DigestPeptide> found;
  for (size_t b = 0; b < n; ++b) {
    if (!is_start[b]) continue;
    const size_t k = first_cut_after(b);
    const size_t limit = cuts[std::min(k + missed, cuts.size() - 1)];
    size_t m = 0;
    for (size_t e = b + 1; e <= limit; ++e) {
      if (max_length != 0 && e - b > max_length) break;
      take(b, e, m, &found);
      if (e < n && is_cut[e]) ++m;
    }
  }
  for (size_t ie = 0; ie < cuts.size(); ++ie) {
    const size_t e = cuts[ie];
    // At most `missed` cuts between the start and e: the start at or after cut ie - missed - 1.
    size_t low = ie >= missed + 1 ? cuts[ie - missed - 1] : 0;
    if (max_length != 0 && e > max_length) low = std::max(low, e - max_length);
    size_t m = 0;
    for (size_t b = e; b-- > low;) {
      if (!is_start[b]) take(b, e, m, &found);
      if (b > 0 && is_cut[b]) ++m;
    }
  }
  std::sort(found.begin(), found.end(), [](const DigestPeptide& x, const DigestPeptide& y) {
    return x.start != y.start ? x.start < y.start : x.end < y.end;
  });
  for (const DigestPeptide& p : found) emit(p);
}

}  // namespace digest_detail
}  // namespace ptx
