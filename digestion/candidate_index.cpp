// The candidate index: the distinct peptides of a digest with their variable forms, sorted by
// mass, and the queries of observed m/z against it (digestion/digestion.h).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "chemistry/chemistry_data.h"
#include "common/text_conversion.h"
#include "digestion/digest_internal.h"
#include "digestion/digestion.h"
#include "peptide/chemistry.h"

namespace ptx {

// The index's storage. masses, entry_peptide and entry_mods run in parallel under one entry
// number, and the rest is reached by offset, so all forms of a peptide share one stretch of
// residues and one protein range. Sorting moves only entries, which leaves these offsets valid.
class CandidateIndexData {
 public:
  struct Peptide {
    uint32_t offset;          // its letters in residues
    uint32_t length;
    // A peptide's proteins lie next to each other in protein_ids, ascending and without repeats.
    uint32_t proteins;        // its first protein in protein_ids
    uint32_t protein_count;
  };
  struct VariantForm {
    char residue;
    std::string name;  // the definition's id, written in the bracket
    // The weight of the whole modified residue, not a shift: it takes the place of the plain
    // residue's weight in the sum.
    double mono;
  };
  std::string residues;
  std::vector<Peptide> peptides;
  std::vector<uint32_t> protein_ids;
  std::vector<VariantForm> variants;
  // The entries by ascending mass: the mass, the peptide, and where its modifications are in
  // mods (kNoMods for none): a count, then (position << 8 | variant) for each.
  std::vector<double> masses;
  std::vector<uint32_t> entry_peptide;
  std::vector<uint32_t> entry_mods;
  // For example, variant 2 at position 0 and variant 1 at position 4 are stored as 2, 2, 1025: the
  // count, 0 << 8 | 2, and 4 << 8 | 1.
  std::vector<uint32_t> mods;
  // Cannot be a real offset, since the build refuses more than 0xFFFFFFF0 elements in mods.
  static constexpr uint32_t kNoMods = 0xFFFFFFFFu;
};

CandidateIndex::CandidateIndex(std::unique_ptr<CandidateIndexData> data) : data_(std::move(data)) {}
CandidateIndex::~CandidateIndex() = default;

size_t CandidateIndex::size() const { return data_->masses.size(); }
double CandidateIndex::mass(uint32_t entry) const { return data_->masses[entry]; }
const std::vector<double>& CandidateIndex::masses() const { return data_->masses; }

// Walks the letters and the entry's modifications side by side, which works only because the
// positions are stored in ascending order. Letters MAK with a variant named X at position 0 give
// M[X]AK. The entry must be below size().
std::string CandidateIndex::sequence(uint32_t entry) const {
  const CandidateIndexData& d = *data_;
  const CandidateIndexData::Peptide& p = d.peptides[d.entry_peptide[entry]];
  const uint32_t at = d.entry_mods[entry];
  const uint32_t count = at == CandidateIndexData::kNoMods ? 0 : d.mods[at];
  std::string text;
  uint32_t next = 0;
  for (uint32_t i = 0; i < p.length; ++i) {
    text += d.residues[p.offset + i];
    while (next < count && (d.mods[at + 1 + next] >> 8) == i) {
      text += "[" + d.variants[d.mods[at + 1 + next] & 0xFFu].name + "]";
      ++next;
    }
  }
  return text;
}

std::vector<uint32_t> CandidateIndex::proteins(uint32_t entry) const {
  const CandidateIndexData& d = *data_;
  const CandidateIndexData::Peptide& p = d.peptides[d.entry_peptide[entry]];
  return std::vector<uint32_t>(d.protein_ids.begin() + p.proteins,
                               d.protein_ids.begin() + p.proteins + p.protein_count);
}

// Counts capacities rather than sizes, so room reserved but not filled is included.
size_t CandidateIndex::memory_bytes() const {
  const CandidateIndexData& d = *data_;
  size_t bytes = sizeof(CandidateIndexData) + d.residues.capacity() +
                 d.peptides.capacity() * sizeof(CandidateIndexData::Peptide) +
                 d.protein_ids.capacity() * sizeof(uint32_t) +
                 d.masses.capacity() * sizeof(double) +
                 (d.entry_peptide.capacity() + d.entry_mods.capacity() + d.mods.capacity()) *
                     sizeof(uint32_t);
  for (const CandidateIndexData::VariantForm& v : d.variants) {
    bytes += sizeof v + v.name.capacity();
  }
  return bytes;
}

// Finds a mass window by binary search, then tests each entry in it as m/z. For m/z 500 at charge
// 2 and 10 ppm, the window is about 499.995 to 500.005 in m/z, or 0.02 Da wide in mass. Candidates
// come out by ascending mass, as the entries are stored.
void CandidateIndex::query(double mz, int charge, const Tolerance& tolerance,
                           std::vector<Candidate>* out) const {
  out->clear();
  // The output is already cleared, so unusable input gives no candidates, and z below is at least
  // 1.
  if (charge < 1 || !std::isfinite(mz) || mz <= 0.0) return;
  const double z = charge;
  // The theoretical m/z that lie within the tolerance, as masses, a little wider; each entry
  // found is then checked exactly.
  double low_mz, high_mz;
  if (tolerance.ppm) {
    const double e = tolerance.value * 1e-6;
    // The error is relative to the theoretical value t, so |mz - t| / t <= e solves to t from mz /
    // (1 + e) to mz / (1 - e). From e = 1 on there is no upper bound.
    low_mz = mz / (1.0 + e);
    high_mz = e < 1.0 ? mz / (1.0 - e) : HUGE_VAL;
  } else {
    low_mz = mz - tolerance.value;
    high_mz = mz + tolerance.value;
  }
  // The margins absorb rounding in the conversion to mass. An entry let in needlessly is dropped
  // by the exact check, but one left out at the edge would be lost.
  const double low = (low_mz * z - z * kProtonMass) * (1.0 - 1e-12) - 1e-9;
  const double high = (high_mz * z - z * kProtonMass) * (1.0 + 1e-12) + 1e-9;
  const std::vector<double>& masses = data_->masses;
  const size_t first = static_cast<size_t>(std::lower_bound(masses.begin(), masses.end(), low) -
                                           masses.begin());
  // Ends one past the window's last mass; an infinite high takes in everything up to the end of
  // the index.
  size_t last = first;
  while (last < masses.size() && masses[last] <= high) ++last;
  // Every entry of the window is written and kept when it lies within the tolerance: no branch
  // in the loop. Written with a branch per entry (push_back after the check) the queries took
  // 3.1 times a plain binary search's time (bench/candidate_bench.cpp).
  out->resize(last - first);
  Candidate* written = out->data();
  size_t kept = 0;
  const double inverse = 1.0 / z;
  const double* mass = masses.data();
  for (size_t i = first; i < last; ++i) {
    // (M + z x proton) / z, as peptide_mz gives it to within an ulp or two.
    const double theoretical = mass[i] * inverse + kProtonMass;
    // Signed ppm, positive when the observed value is the higher: 500.005 against 500 gives 10.
    const double error = (mz - theoretical) / theoretical * 1e6;
    const bool within = tolerance.ppm ? std::fabs(error) <= tolerance.value
                                      : std::fabs(mz - theoretical) <= tolerance.value;
    written[kept] = Candidate{static_cast<uint32_t>(i), theoretical, error};
    // When an entry fails, kept stays put and the next entry overwrites its slot. The final resize
    // cuts off what is left over.
    kept += within ? 1 : 0;
  }
  out->resize(kept);
}

// Reads a number, optional spaces and a unit in either case, so "10 PPM" gives 10 with ppm set.
// The tolerance is written only after both parts pass, so a failure leaves it as it was.
bool parse_tolerance(const std::string& text, Tolerance* tolerance, std::string* error) {
  const char* start = text.c_str();
  char* end = nullptr;
  const double value = std::strtod(start, &end);
  // strtod also accepts "inf" and "nan", hence the finite test; end == start means that no number
  // was found.
  if (end == start || !std::isfinite(value) || value < 0.0) {
    *error = "a tolerance is a number of 0 or more and its unit, ppm or Da (10ppm, 0.02Da)";
    return false;
  }
  std::string unit(end);
  while (!unit.empty() && unit.front() == ' ') unit.erase(0, 1);
  // Keeps the unit as typed for the message, before it is put in lower case.
  const std::string written = unit;
  for (char& c : unit) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (unit != "ppm" && unit != "da") {
    *error = unit.empty() ? "a tolerance needs its unit, ppm or Da (10ppm, 0.02Da)"
                          : "a tolerance's unit is ppm or Da, not '" + printable_text(written) + "'";
    return false;
  }
  tolerance->value = value;
  tolerance->ppm = unit == "ppm";
  return true;
}

namespace {

// Holds an entry's three values together while sorting; they are split into the parallel arrays
// afterwards.
struct Entry {
  double mass;
  uint32_t peptide;
  uint32_t mods;
};

// The forms of one peptide with at most max_mods variable forms: each choice of places and, at
// each place, of one of its residue's forms.
class FormWalk {
 public:
  // Keeps references, so the weights and the data must outlive the walk, and the variants must be
  // complete before it starts.
  FormWalk(const PeptideChemistry& weights, const CandidateIndexData& data, int max_mods)
      : weights_(weights), data_(data), max_mods_(max_mods) {}

  // Appends to entries and mods without clearing them, so one walker can serve peptide after
  // peptide.
  void walk(const char* letters, uint32_t length, uint32_t peptide, std::vector<Entry>* entries,
            std::vector<uint32_t>* mods) {
    letters_ = letters;
    length_ = length;
    peptide_ = peptide;
    entries_ = entries;
    mods_ = mods;
    chosen_.clear();
    step(0);
  }

 private:
  // Emits the current choice, then extends it by one modified place at or after from. Two places
  // with one variant each and max_mods 2 give four entries in this order: none, first, both,
  // second. With max_mods 0 only the unmodified form is emitted.
  void step(uint32_t from) {
    emit();
    if (static_cast<int>(chosen_.size()) >= max_mods_) return;
    for (uint32_t i = from; i < length_; ++i) {
      for (size_t v = 0; v < data_.variants.size(); ++v) {
        if (data_.variants[v].residue != letters_[i]) continue;
        // The variant number fits the low eight bits because the build keeps at most 255 variants.
        chosen_.push_back((i << 8) | static_cast<uint32_t>(v));
        // Going on from i + 1 gives a residue at most one form and keeps chosen_ ascending by
        // position, which emit and sequence rely on.
        step(i + 1);
        chosen_.pop_back();
      }
    }
  }
  void emit() {
    // Weighed as peptide_mass weighs the sequence of the forms' letters: the N-terminal group,
    // the residues in order, the C-terminal group.
    double mass = weights_.n_term_mono;
    size_t next = 0;
    for (uint32_t i = 0; i < length_; ++i) {
      if (next < chosen_.size() && (chosen_[next] >> 8) == i) {
        mass += data_.variants[chosen_[next] & 0xFFu].mono;
        ++next;
      } else {
        mass += weights_.mono[static_cast<unsigned char>(letters_[i])];
      }
    }
    mass += weights_.c_term_mono;
    uint32_t at = CandidateIndexData::kNoMods;
    if (!chosen_.empty()) {
      // Taken before the count is appended, so the offset points at the count itself.
      at = static_cast<uint32_t>(mods_->size());
      mods_->push_back(static_cast<uint32_t>(chosen_.size()));
      mods_->insert(mods_->end(), chosen_.begin(), chosen_.end());
    }
    entries_->push_back(Entry{mass, peptide_, at});
  }

  const PeptideChemistry& weights_;
  const CandidateIndexData& data_;
  int max_mods_;
  const char* letters_ = nullptr;
  uint32_t length_ = 0;
  uint32_t peptide_ = 0;
  std::vector<Entry>* entries_ = nullptr;
  std::vector<uint32_t>* mods_ = nullptr;
  // The path of the recursion so far, packed as in mods.
  std::vector<uint32_t> chosen_;
};

}  // namespace

// Digests the proteins into distinct peptides, groups the proteins of each, weighs every form and
// sorts the entries by mass. Proteins are known by their position in the input. Each failure
// returns with error set, before an index is made.
CandidateIndexResult build_candidate_index(const Chemistry& chemistry,
                                           const std::vector<Protein>& proteins,
                                           const DigestOptions& options, int max_mods) {
  CandidateIndexResult result;
  if (max_mods < 0) {
    result.error = "the most modifications a peptide takes must be 0 or more";
    return result;
  }
  const DigestPlan plan = plan_digest(chemistry, options);
  if (!plan.ok) {
    result.error = plan.error;
    return result;
  }
  const PeptideChemistry& weights = chemistry.data().peptide;
  constexpr size_t kMaxCount = 0xFFFFFFF0u;
  const std::string too_large =
      "the digest is too large for a candidate index: more than 4,294,967,280 entries, "
      "residues or modifications (bound the lengths, the missed cleavages or the modifications "
      "a peptide takes)";
  auto data = std::make_unique<CandidateIndexData>();
  for (const Variant& variant : chemistry.plan().variants) {
    const unsigned char letter = static_cast<unsigned char>(variant.letter);
    // A form whose letter has no known weight could not be weighed, so it is left out.
    if (letter == 0 || !weights.known[letter]) continue;
    if (data->variants.size() == 255) break;
    data->variants.push_back({variant.residue, variant.modification, weights.mono[letter]});
  }
  // The distinct peptides, by their letters, and the proteins holding each.
  std::unordered_map<std::string, uint32_t> distinct;
  // Gets one pair per occurrence, so a peptide found twice in one protein repeats here until the
  // duplicates are removed.
  std::vector<std::pair<uint32_t, uint32_t>> held;  // (peptide, protein)
  const digest_detail::CutTable& table = *plan.cuts;
  std::string letters;
  for (size_t i = 0; i < proteins.size(); ++i) {
    const std::string& s = proteins[i].sequence;
    const bool read = digest_detail::digest_with(
        weights, table, plan, options, proteins[i], static_cast<uint32_t>(i),
        [&](const DigestPeptide& p) {
          // The callback returns nothing that could stop the digest, so once an error is set it
          // ignores the remaining peptides.
          if (!result.error.empty()) return;
          // start and end are 1-based and inclusive: 3 and 7 take five letters from offset 2.
          letters.assign(s, p.start - 1, p.end - p.start + 1);
          // Places are kept in 24 bits, offsets and counts in 32.
          if (letters.size() >= (1u << 24) || data->residues.size() + letters.size() > kMaxCount ||
              held.size() >= kMaxCount) {
            result.error = too_large;
            return;
          }
          // Changed before the lookup, so that the lactone and the plain peptide become separate
          // peptides with their own masses.
          if (p.lactone) letters.back() = 'o';
          // Offers the next peptide number; if the letters are already known, the earlier number
          // stays and is used below.
          auto found = distinct.emplace(letters, static_cast<uint32_t>(data->peptides.size()));
          if (found.second) {
            // The offset is read before the letters are appended. The protein range stays empty
            // until the pairs are sorted.
            data->peptides.push_back({static_cast<uint32_t>(data->residues.size()),
                                      static_cast<uint32_t>(letters.size()), 0, 0});
            data->residues += letters;
          }
          held.emplace_back(found.first->second, static_cast<uint32_t>(i));
        });
    if (!read) {
      result.error = digest_detail::protein_letters_error(weights, proteins[i]);
      return result;
    }
  }
  if (!result.error.empty()) return result;
  distinct.clear();
  // Sorting brings equal pairs together for unique and groups them by peptide. Pairs (0,1), (1,0),
  // (0,1), (0,0) become (0,0), (0,1), (1,0), so peptide 0 gets range start 0 and count 2, and
  // peptide 1 gets start 2 and count 1.
  std::sort(held.begin(), held.end());
  held.erase(std::unique(held.begin(), held.end()), held.end());
  data->protein_ids.reserve(held.size());
  for (size_t k = 0; k < held.size(); ++k) {
    CandidateIndexData::Peptide& p = data->peptides[held[k].first];
    // A count of 0 marks the peptide's first pair, where its range begins.
    if (p.protein_count == 0) p.proteins = static_cast<uint32_t>(data->protein_ids.size());
    ++p.protein_count;
    data->protein_ids.push_back(held[k].second);
  }
  // Swapping with an empty vector gives the memory back before the entries grow; clear would keep
  // the capacity.
  std::vector<std::pair<uint32_t, uint32_t>>().swap(held);

  std::vector<Entry> entries;
  std::vector<uint32_t> mods;
  FormWalk walk(weights, *data, max_mods);
  for (size_t k = 0; k < data->peptides.size(); ++k) {
    const CandidateIndexData::Peptide& p = data->peptides[k];
    walk.walk(data->residues.data() + p.offset, p.length, static_cast<uint32_t>(k), &entries,
              &mods);
    if (entries.size() > kMaxCount || mods.size() > kMaxCount) {
      result.error = too_large;
      return result;
    }
  }
  // Ties go by peptide, then by offset in mods. No two entries agree in all three, so the order is
  // the same on every run although std::sort is not stable.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.mass != b.mass) return a.mass < b.mass;
    return a.peptide != b.peptide ? a.peptide < b.peptide : a.mods < b.mods;
  });
  data->masses.reserve(entries.size());
  data->entry_peptide.reserve(entries.size());
  data->entry_mods.reserve(entries.size());
  for (const Entry& e : entries) {
    data->masses.push_back(e.mass);
    data->entry_peptide.push_back(e.peptide);
    data->entry_mods.push_back(e.mods);
  }
  mods.shrink_to_fit();
  // Moved whole, since the entries' offsets refer to this order.
  data->mods = std::move(mods);
  data->residues.shrink_to_fit();
  data->peptides.shrink_to_fit();
  result.index = std::make_unique<CandidateIndex>(std::move(data));
  return result;
}

}  // namespace ptx
