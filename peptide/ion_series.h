// The ions of a peptide that a measured spectrum shows, over the chemistry it was read with:
// fragment ions with their neutral losses, immonium ions and the precursor, each named as the
// HUPO-PSI peak annotation format (mzPAF) writes it.
//
// Neutral losses:
// - standard: H2O from S, T, E, D and, for the ions that hold the C-terminal carboxyl (x, y, z
//   and the precursor), from the C-terminal group when it is the free acid (O H); NH3 from R,
//   K, N, Q. A residue letter of a variable modification carries the losses of the residue it
//   modifies. The lost atoms are the carrier's: NH3 from a lysine whose nitrogens a SILAC label
//   made 15N is Nx1 H3, and under metabolic labelling the element table weighs N as 15N;
// - a modification's: the neutralLoss attribute of the site that applies (formulas separated
//   by ';'; on a site with a ref, the referenced definition's first site's), on the ions that
//   hold the modified residue or terminus; from named brackets, variant letters and the fixed
//   modifications of the plan, labelled under metabolic labelling unless the definition is used
//   as written. A loss formula that cannot be weighed is left out with a warning;
// - an ion loses at most as many copies of a loss as it holds carriers of it, and at most
//   max_losses losses (1 or 2) in all.
//
// Names (mzPAF): "b3", "y5-H2O^2", "y4-H2O-NH3", "IY[Phospho]", "p-H3PO4^2"; a loss is written
// as its formula in mzPAF's form (H2O, NH3, H3PO4 for the usual ones, Hill order otherwise), an
// atom that is not its element's natural isotope as "[15N1]" (mass number, symbol, count).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chemistry/chemistry.h"
#include "peptide/peptide.h"

// Which neutral losses are generated.
enum class LossChoice { kNone, kStandard, kModifications, kAll };

// What ions to generate. Fragment charges are charges when it is not empty, else 1 to
// max_charge, or with max_charge 0 to max(1, the highest precursor charge - 1).
struct IonOptions {
  std::vector<IonType> types{IonType::b, IonType::y};
  std::vector<int> precursor_charges{2};  // the precursor's charges, each from 1
  std::vector<int> charges;               // the fragments' charges, ascending
  int max_charge = 0;
  LossChoice losses = LossChoice::kNone;
  int max_losses = 1;  // 1 or 2
  bool immonium = false;
  bool precursor = false;
};

// A loss an ion may show: its formula in the library's form over the chemistry's element table
// (labelled as lost), its mzPAF spelling and its monoisotopic mass.
struct NeutralLoss {
  std::string formula;
  std::string name;
  double mono = 0.0;
};

enum class IonKind : char { kFragment = 'f', kImmonium = 'I', kPrecursor = 'p' };

// One theoretical ion. For a fragment, type and number (1 to n - 1); for an immonium ion,
// number is the residue's place (from 1) of its first occurrence; the precursor has number 0.
// loss[] indexes IonSeries::losses, -1 for none.
struct TheoreticalIon {
  double mz = 0.0;
  IonKind kind = IonKind::kFragment;
  IonType type = IonType::b;
  int16_t loss[2] = {-1, -1};
  int number = 0;
  int charge = 1;
};

// The ions of a series, read as a std::vector's are (size, indexing, iteration). Its room is
// kept from one series to the next and every ion in it stays an ion (the default one or one
// written earlier): the series writes over that room instead of constructing each ion afresh,
// and clear() keeps it.
class IonList {
 public:
  using value_type = TheoreticalIon;
  using size_type = size_t;
  using iterator = TheoreticalIon*;
  using const_iterator = const TheoreticalIon*;

  IonList() = default;
  IonList(const IonList& other) { *this = other; }
  IonList(std::initializer_list<TheoreticalIon> ions) { *this = ions; }
  IonList& operator=(std::initializer_list<TheoreticalIon> ions) {
    clear();
    reserve(ions.size());
    for (const TheoreticalIon& ion : ions) push_back(ion);
    return *this;
  }
  IonList& operator=(const IonList& other);
  IonList(IonList&& other) noexcept { swap(other); }
  IonList& operator=(IonList&& other) noexcept {
    swap(other);
    return *this;
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  size_t capacity() const { return capacity_; }
  TheoreticalIon* data() { return ions_.get(); }
  const TheoreticalIon* data() const { return ions_.get(); }
  TheoreticalIon* begin() { return ions_.get(); }
  TheoreticalIon* end() { return ions_.get() + size_; }
  const TheoreticalIon* begin() const { return ions_.get(); }
  const TheoreticalIon* end() const { return ions_.get() + size_; }
  TheoreticalIon& operator[](size_t i) { return ions_[i]; }
  const TheoreticalIon& operator[](size_t i) const { return ions_[i]; }
  TheoreticalIon& front() { return ions_[0]; }
  const TheoreticalIon& front() const { return ions_[0]; }
  TheoreticalIon& back() { return ions_[size_ - 1]; }
  const TheoreticalIon& back() const { return ions_[size_ - 1]; }

  void clear() { size_ = 0; }
  void reserve(size_t n) {
    if (n > capacity_) grow(n);
  }
  void push_back(const TheoreticalIon& ion) {
    if (size_ == capacity_) grow(size_ + 1);
    ions_[size_++] = ion;
  }
  // Room for more ions past the end, to be written over and then added with extend(); the
  // pointer holds until the next call that changes the list.
  TheoreticalIon* room(size_t more) {
    if (more > capacity_ - size_) grow(size_ + more);
    return ions_.get() + size_;
  }
  // Adds the next count ions of the room to the list.
  void extend(size_t count) { size_ += count; }
  void swap(IonList& other) noexcept {
    ions_.swap(other.ions_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

 private:
  void grow(size_t least);  // capacity at least least (and at least twice what it was)

  std::unique_ptr<TheoreticalIon[]> ions_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// The ions of one peptide: fragments by type (options order), number, charge and losses;
// then immonium ions in residue order (one for each distinct residue form); then the precursor
// by charge, each without and then with its losses.
struct IonSeries {
  IonList ions;
  std::shared_ptr<const std::vector<NeutralLoss>> losses;  // every loss of the chemistry
  std::vector<std::string> immonium;  // each immonium ion's residue: "Y[Phospho]", by number
  std::vector<int> immonium_numbers;  // the number of each entry of immonium
  std::vector<double> scratch;        // each place's mass deltas, kept for its room
};

// What the ions of a chemistry's peptides lose and how its residues are named: the residues'
// carriers, the losses every definition's sites name, the terminal groups'. Taken once per
// chemistry and plan (the plan says which fixed modification changed a residue and which
// definition a variant letter stands for); immutable, safe to share between threads.
struct IonChemistry;

// The ion chemistry of chemistry under plan (the plan of its selection: Chemistry::plan for a
// built one, pxchem's plan_selection for the process chemistry, whose snapshot's plan lacks the
// steps).
std::shared_ptr<const IonChemistry> ion_chemistry(std::shared_ptr<const ptx::Chemistry> chemistry,
                                                  const ptx::Plan& plan);
// Under the chemistry's own plan.
std::shared_ptr<const IonChemistry> ion_chemistry(std::shared_ptr<const ptx::Chemistry> chemistry);
// The faults of the definitions' neutralLoss attributes met (code kNeutralLossUnusable): each
// such formula is left out.
const std::vector<ptx::Diagnostic>& ion_chemistry_warnings(const IonChemistry& chemistry);

// The ions of a peptide read over the same chemistry. Refuses, with kCountOutOfRange at offset
// 0, a charge below 1 or above 1,000,000, max_losses other than 1 or 2, and a series that could
// hold more than 20 million ions (a million charges of a long peptide); with kUnknownResidue a
// peptide read over another chemistry; and the faults fragment_masses reports. Safe from
// several threads at once.
PeptideError ion_series(const IonChemistry& chemistry, const Peptide& peptide,
                        const IonOptions& options, IonSeries* series);
// The ions of the length bytes of text (a sequence as read_peptide reads it) over the ion
// chemistry's own chemistry: what read_peptide over it and then ion_series give, ion for ion and
// refusal for refusal (the reading's first); on a refusal the series holds no ions. Plain
// fragments (no losses, immonium or precursor ions) of a sequence of plain letters are made
// from the text in one pass, without a Peptide. Safe from several threads at once.
PeptideError ion_series(const IonChemistry& chemistry, const char* text, size_t length,
                        const IonOptions& options, IonSeries* series);
// What ion_series would refuse before it makes anything, without making the series: a program
// that writes as it goes checks its input with it first.
PeptideError ion_series_fits(const IonChemistry& chemistry, const Peptide& peptide,
                             const IonOptions& options);

// The mzPAF name of an ion of series, without a mass error.
std::string ion_name(const IonSeries& series, const TheoreticalIon& ion);
// The same appended to *out.
void append_ion_name(const IonSeries& series, const TheoreticalIon& ion, std::string* out);

// ---- mzPAF names read back ----------------------------------------------------------------

// One atom kind of a loss formula as mzPAF writes it: mass number 0 for the natural element.
struct MzpafAtom {
  int mass_number = 0;
  std::string symbol;
  int count = 0;
};

// One annotation read from mzPAF text: the series ('a' to 'z' of a fragment, 'I' immonium,
// 'p' precursor, '?' unknown), the ion number, the immonium residue with its bracketed
// modifications ("Y[Phospho]"), the losses (each an atom list), the charge and the mass error.
struct MzpafAnnotation {
  char series = '?';
  int number = 0;
  std::string residue;
  std::vector<std::vector<MzpafAtom>> losses;
  int charge = 1;
  bool has_error = false;
  double error = 0.0;
  bool error_ppm = false;
};

// Reads one annotation (no ','): false with *why for text that is not one of the forms above.
bool read_mzpaf(const std::string& text, MzpafAnnotation* annotation, std::string* why);
