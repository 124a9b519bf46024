// Internal to the digestion module: where a rule cuts and the walk over a protein's peptides,
// shared by the digest and the candidate index.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "digestion/digestion.h"
#include "peptide/chemistry.h"

namespace ptx {

// Whether the rule cuts between two upper-case residues: cut[before - 'A'][after - 'A'].
// And which letters a protein may hold: the twenty residues the chemistry weighs, each with no
// count below 0.
// code[c] is c - 'A' for such a letter and kNotTaken for every other byte, so that the scan
// over a protein checks and indexes with one load a residue.
struct DigestCuts {
  DigestCuts(const CleavageRule& rule, const PeptideChemistry& weights);
  static constexpr unsigned char kNotTaken = 0xFF;
  bool cut[26][26] = {};
  bool letter[256] = {};
  unsigned char code[256] = {};
};

namespace digest_detail {

using CutTable = DigestCuts;

// "" when every residue of the protein is an upper-case letter the chemistry weighs with no
// count below 0; otherwise the message naming the protein and the place.
std::string protein_letters_error(const PeptideChemistry& weights, const Protein& protein);

// The specific digest when at most this many cleavages may be missed (the usual 0 to 2) keeps
// the starts open over a segment side by side (digest_with).
constexpr size_t kFewMissed = 6;
constexpr size_t kMostOpen = kFewMissed + 2;  // each start open over a segment, and the M's

// Adds the residues text[from..to) to each of the L sums, in turn, as peptide_mass adds them.
// The L additions of a residue do not wait for each other, where one sum after another would
// chain every addition to the one before; held in locals, as the sums through a pointer would
// be stored and loaded again at every residue (they might alias the mass table). With the
// branch-free scan below and tools/decimal_digits.h, pxchem digest of bench/digest_bench.sh's
// proteome took 390 ms against 481 ms before, in one hyperfine run.
template <size_t L>
void add_residues(double* sums, const unsigned char* text, size_t from, size_t to,
                  const double* mono) {
  double a[L];
  for (size_t i = 0; i < L; ++i) a[i] = sums[i];
  for (size_t p = from; p < to; ++p) {
    const double r = mono[text[p]];
    for (size_t i = 0; i < L; ++i) a[i] += r;
  }
  for (size_t i = 0; i < L; ++i) sums[i] = a[i];
}

inline void add_residues_to(double* sums, size_t count, const unsigned char* text, size_t from,
                            size_t to, const double* mono) {
  static_assert(kMostOpen == 8, "one case a count");
  switch (count) {
    case 1: add_residues<1>(sums, text, from, to, mono); break;
    case 2: add_residues<2>(sums, text, from, to, mono); break;
    case 3: add_residues<3>(sums, text, from, to, mono); break;
    case 4: add_residues<4>(sums, text, from, to, mono); break;
    case 5: add_residues<5>(sums, text, from, to, mono); break;
    case 6: add_residues<6>(sums, text, from, to, mono); break;
    case 7: add_residues<7>(sums, text, from, to, mono); break;
    default: add_residues<8>(sums, text, from, to, mono); break;
  }
}

// An emit for digest_with that appends each peptide to a list, built in place there: a peptide
// built apart and then copied in was read back in wider pieces than it was written, which the
// processor cannot forward from its stores (a stall of a dozen cycles a peptide).
struct AppendPeptides {
  std::vector<DigestPeptide>* out;
  void operator()(const DigestPeptide& p) const { out->push_back(p); }
};

// Calls emit(const DigestPeptide&) for each peptide of the protein the plan and options take,
// by start, then end (or, for an AppendPeptides, appends them). False, before any call, when the
// protein holds a letter the table does not take (protein_letters_error says which).
template <class Emit>
bool digest_with(const PeptideChemistry& weights, const CutTable& table, const DigestPlan& plan,
                 const DigestOptions& options, const Protein& protein, uint32_t index,
                 Emit&& emit) {
  const std::string& s = protein.sequence;
  const size_t n = s.size();
  if (n == 0) return true;
  const unsigned char* residues = reinterpret_cast<const unsigned char*>(s.data());
  // The places the rule cuts at (between s[p - 1] and s[p]), then the protein's end; each
  // letter checked as it is read. Every place is written and counted only where the rule cuts:
  // no branch on where the cuts fall.
  std::vector<uint32_t> cuts(n);
  {
    unsigned before = table.code[residues[0]];
    if (before == CutTable::kNotTaken) return false;
    size_t count = 0;
    uint32_t* at = cuts.data();
    for (size_t p = 1; p < n; ++p) {
      const unsigned here = table.code[residues[p]];
      if (here == CutTable::kNotTaken) return false;
      at[count] = static_cast<uint32_t>(p);
      count += table.cut[before][here] ? 1 : 0;
      before = here;
    }
    cuts.resize(count);
    cuts.push_back(static_cast<uint32_t>(n));  // within the capacity: count < n
  }
  const size_t missed = static_cast<size_t>(options.missed_cleavages);
  const size_t max_length = options.max_length;
  const double c_term = weights.c_term_mono;
  const double lactone_mass = weights.mono[static_cast<unsigned char>('o')];
  const double* mono = weights.mono;
  // The initiator methionine: the protein is also digested from its second residue.
  const bool met = !options.keep_met && n > 1 && s[0] == 'M';

  // The peptide [b, e) of missed cleavages m and the given mass, when the options take it.
  auto peptide = [&](size_t b, size_t e, size_t m, bool lactone, double mass,
                     std::vector<DigestPeptide>* into) {
    const size_t length = e - b;
    if (length < options.min_length || (max_length != 0 && length > max_length)) return;
    if (mass < options.min_mass || (options.max_mass != 0.0 && mass > options.max_mass)) return;
    auto fill = [&](DigestPeptide* p) {
      p->lactone = lactone;
      p->protein = index;
      p->start = static_cast<uint32_t>(b + 1);
      p->end = static_cast<uint32_t>(e);
      p->missed = static_cast<int>(m);
      p->before = b > 0 ? s[b - 1] : '-';
      p->after = e < n ? s[e] : '-';
      p->mass = mass;
    };
    if constexpr (std::is_same_v<std::decay_t<Emit>, AppendPeptides>) {
      fill(&(into != nullptr ? into : emit.out)->emplace_back());
    } else if (into != nullptr) {
      fill(&into->emplace_back());
    } else {
      DigestPeptide p;
      fill(&p);
      emit(p);
    }
  };

  if (plan.specificity == Specificity::kFull && missed <= kFewMissed) {
    // Segment j runs from the cut before it (or the protein's start) to cuts[j]. The start at
    // its beginning ends at cuts[j] to cuts[j + missed]: it is open over those segments, and
    // every start open over a segment adds its residues in the same pass. A peptide's mass is
    // the N-terminal group and its residues added in order, then the C-terminal group:
    // peptide_mass's for the same letters, to the bit; with CNBr the lactone is added in
    // place of the M at a cut. A start's peptides go out once its last end is reached, so
    // they come by start, then end, as the starts are opened in that order.
    struct Open {
      uint32_t b;     // its first residue
      uint32_t k;     // the index in cuts of its first end
      uint32_t slot;  // its row of masses
    };
    // The open starts, oldest first, at open[0..open_count) and sums[0..open_count): windows
    // that move up a larger room as starts close, and back to its beginning when they reach
    // its end.
    constexpr size_t kRoom = 8 * kMostOpen;
    Open open_room[kRoom] = {};
    double sums_room[kRoom] = {};  // the N-terminal group and the residues added so far
    Open* open = open_room;
    double* sums = sums_room;
    size_t open_count = 0;
    double masses[kMostOpen][kFewMissed + 1];
    uint32_t next_slot = 0;
    auto send = [&](const Open& o, size_t ends) {
      for (size_t m = 0; m < ends; ++m) {
        const size_t e = cuts[o.k + m];
        if (max_length != 0 && e - o.b > max_length) break;
        peptide(o.b, e, m, plan.lactone && e < n && s[e - 1] == 'M', masses[o.slot][m], nullptr);
      }
    };
    auto start_at = [&](size_t b, size_t k) {
      if (open + open_count == open_room + kRoom) {
        std::copy(open, open + open_count, open_room);
        std::copy(sums, sums + open_count, sums_room);
        open = open_room;
        sums = sums_room;
      }
      open[open_count] = Open{static_cast<uint32_t>(b), static_cast<uint32_t>(k), next_slot};
      sums[open_count] = weights.n_term_mono;
      next_slot = (next_slot + 1) % kMostOpen;
      ++open_count;
    };
    const size_t segments = cuts.size();
    for (size_t j = 0; j < segments; ++j) {
      const size_t low = j == 0 ? 0 : cuts[j - 1];
      const size_t e = cuts[j];
      size_t from = low;
      start_at(low, j);
      if (j == 0 && met && e > 1) {
        sums[0] += mono[residues[0]];
        start_at(1, 0);
        from = 1;
      }
      add_residues_to(sums, open_count, residues, from, e - 1, mono);
      const double last = mono[residues[e - 1]];
      const bool lactone = plan.lactone && e < n && s[e - 1] == 'M';
      for (size_t t = 0; t < open_count; ++t) {
        const double through = sums[t] + last;
        masses[open[t].slot][j - open[t].k] =
            (lactone ? sums[t] + lactone_mass : through) + c_term;
        sums[t] = through;
      }
      while (open_count > 0 && open[0].k + missed == j) {
        send(open[0], missed + 1);
        ++open;
        ++sums;
        --open_count;
      }
    }
    for (size_t t = 0; t < open_count; ++t) send(open[t], segments - open[t].k);
    return true;
  }

  std::vector<char> is_cut(n + 1, 0), is_start(n + 1, 0);
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    is_cut[cuts[i]] = 1;
    is_start[cuts[i]] = 1;
  }
  is_start[0] = 1;
  if (met) is_start[1] = 1;
  auto residue = [&](size_t i) { return mono[residues[i]]; };
  // The peptide [b, e) with `head`, the N-terminal group and the residues b..e-2 added in
  // order: its mass is peptide_mass's for the same letters, to the bit (the last residue, or
  // the lactone in its place, then the C-terminal group).
  auto take = [&](size_t b, size_t e, size_t m, double head, std::vector<DigestPeptide>* into) {
    const size_t length = e - b;
    if (length < options.min_length || (max_length != 0 && length > max_length)) return;
    const bool lactone = plan.lactone && e < n && is_cut[e] && s[e - 1] == 'M';
    peptide(b, e, m, lactone, (head + (lactone ? lactone_mass : residue(e - 1))) + c_term, into);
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
    const double* weigh = mono;
    for (; next + 1 < e; ++next) sum += weigh[text[next]];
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
