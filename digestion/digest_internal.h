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

// Whether the rule cuts between two upper-case residues: cut[before - 'A'][after - 'A'].
// And which letters a protein may hold: the twenty residues the chemistry weighs, each with no
// count below 0.
struct DigestCuts {
  DigestCuts(const CleavageRule& rule, const PeptideChemistry& weights);
  bool cut[26][26] = {};
  bool letter[256] = {};
};

namespace digest_detail {

using CutTable = DigestCuts;

// "" when every residue of the protein is an upper-case letter the chemistry weighs with no
// count below 0; otherwise the message naming the protein and the place.
std::string protein_letters_error(const PeptideChemistry& weights, const Protein& protein);

// Calls emit(const DigestPeptide&) for each peptide of the protein the plan and options take,
// by start, then end. False, before any call, when the protein holds a letter the table does not
// take (protein_letters_error says which).
template <class Emit>
bool digest_with(const PeptideChemistry& weights, const CutTable& table, const DigestPlan& plan,
                 const DigestOptions& options, const Protein& protein, uint32_t index,
                 Emit&& emit) {
  const std::string& s = protein.sequence;
  const size_t n = s.size();
  if (n == 0) return true;
  // The places the rule cuts at (between s[p - 1] and s[p]), then the protein's end; each
  // letter checked before it indexes the table.
  std::vector<uint32_t> cuts;
  std::vector<char> is_cut(n + 1, 0), is_start(n + 1, 0);
  if (!table.letter[static_cast<unsigned char>(s[0])]) return false;
  for (size_t p = 1; p < n; ++p) {
    if (!table.letter[static_cast<unsigned char>(s[p])]) return false;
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

  const double* mono = weights.mono;
  const unsigned char* residues = reinterpret_cast<const unsigned char*>(s.data());
  auto residue = [&](size_t i) { return mono[static_cast<unsigned char>(s[i])]; };
  // The peptide [b, e) with `head`, the N-terminal group and the residues b..e-2 added in
  // order: its mass is peptide_mass's for the same letters, to the bit (the last residue, or
  // the lactone in its place, then the C-terminal group).
  auto take = [&](size_t b, size_t e, size_t m, double head, std::vector<DigestPeptide>* into) {
    const size_t length = e - b;
    if (length < options.min_length || (max_length != 0 && length > max_length)) return;
    DigestPeptide p;
    p.lactone = plan.lactone && e < n && is_cut[e] && s[e - 1] == 'M';
    const double mass = (head + (p.lactone ? lactone_mass : residue(e - 1))) + c_term;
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
  // The sum from the N-terminal group through residue e - 2, for peptides that start at b:
  // kept from one end to the next as the ends grow.
  struct Head {
    double sum;
    size_t next;  // the residue the sum adds next
  };
  auto head_to = [&](Head* h, size_t e) {
    // In locals: the sum through h would be stored and loaded again at every residue, since
    // it might alias the mass table.
    double sum = h->sum;
    size_t next = h->next;
    const unsigned char* text = residues;
    const double* table = mono;
    for (; next + 1 < e; ++next) sum += table[text[next]];
    h->sum = sum;
    h->next = next;
    return sum;
  };
  auto head_of = [&](size_t b, size_t e) {
    Head h{weights.n_term_mono, b};
    return head_to(&h, e);
  };

  // The index of the first cut (or the end) after place b.
  auto first_cut_after = [&](size_t b) {
    return static_cast<size_t>(std::upper_bound(cuts.begin(), cuts.end(), b) - cuts.begin());
  };

  if (plan.specificity == Specificity::kFull) {
    // The starts in order: the protein's, the initiator methionine's, then every cut's; the
    // first end after a start is the cut after it (or the protein's end).
    auto from = [&](size_t b, size_t k) {
      Head head{weights.n_term_mono, b};
      for (size_t j = 0; j <= missed && k + j < cuts.size(); ++j) {
        const size_t e = cuts[k + j];
        if (max_length != 0 && e - b > max_length) break;
        take(b, e, j, head_to(&head, e), nullptr);
      }
    };
    from(0, 0);
    if (met && !is_cut[1]) from(1, 0);
    for (size_t i = 0; i + 1 < cuts.size(); ++i) from(cuts[i], i + 1);
    return true;
  }
  if (plan.specificity == Specificity::kNone) {
    for (size_t b = 0; b < n; ++b) {
      size_t m = 0;
      const size_t stop = std::min(n, b + max_length);
      Head head{weights.n_term_mono, b};
      for (size_t e = b + 1; e <= stop; ++e) {
        take(b, e, m, head_to(&head, e), nullptr);
        if (e < n && is_cut[e]) ++m;
      }
    }
    return true;
  }
  // Semi-specific: a specific start and any end, then a specific end and a start that is not
  // one, sorted by start and end.
  std::vector<DigestPeptide> found;
  for (size_t b = 0; b < n; ++b) {
    if (!is_start[b]) continue;
    const size_t k = first_cut_after(b);
    const size_t limit = cuts[std::min(k + missed, cuts.size() - 1)];
    size_t m = 0;
    Head head{weights.n_term_mono, b};
    for (size_t e = b + 1; e <= limit; ++e) {
      if (max_length != 0 && e - b > max_length) break;
      take(b, e, m, head_to(&head, e), &found);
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
      if (!is_start[b]) take(b, e, m, head_of(b, e), &found);
      if (b > 0 && is_cut[b]) ++m;
    }
  }
  std::sort(found.begin(), found.end(), [](const DigestPeptide& x, const DigestPeptide& y) {
    return x.start != y.start ? x.start < y.start : x.end < y.end;
  });
  for (const DigestPeptide& p : found) emit(p);
  return true;
}

}  // namespace digest_detail
}  // namespace ptx
