// Internal to the peptide module: the chemistry in force as per-letter masses and
// compositions, and the weighing helpers the module shares.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/text_conversion.h"  // printable_text, the bytes of a message
#include "peptide/peptide.h"

// A snapshot of the residue table and the terminal groups: what a peptide's letters weigh.
struct PeptideChemistry {
  std::string symbols;              // the letters a peptide may use: aaSymbols, then 'o' (CNBr)
  const char* aa_symbols = nullptr;        // the lists the snapshot was taken from
  const char* aa_symbols_no_bz = nullptr;
  const char* n_term_source = nullptr;     // get_n_term_formula() at the snapshot
  const char* c_term_source = nullptr;
  bool known[256] = {};             // the letters of symbols
  double mono[256] = {};            // each letter's mass through its source letter's formula
  double average[256] = {};
  int element_count = 0;            // the formula element list's size at the snapshot
  std::vector<int> counts;          // element_count counts per letter, letter * element_count
  std::string n_term_formula;       // get_n_term_formula() at the snapshot
  std::string c_term_formula;
  double n_term_mono = 0.0, n_term_average = 0.0;
  double c_term_mono = 0.0, c_term_average = 0.0;
  // The groups fragment ions add or lose: H, C O, N H3, H2; ok false when the element table
  // cannot weigh one (error says why).
  struct Group {
    bool ok = false;
    double mono = 0.0, average = 0.0;
    PeptideError error;
  };
  Group h, co, nh3, h2;
  // Compositions for the checks of a read peptide (element_count counts each): the terminal
  // groups, and what each ion type adds to the N-terminal part it is made of (a, b, c: N and
  // r1..ri) or to the C-terminal part (x, y, z: C and the last i residues), by kIonOrder;
  // ion_made false where the table cannot weigh a group the type needs. A part is checked
  // element by element with the table's symbols for that element's isotopes counted with it
  // (a SILAC lysine's z ion loses an Nx, a C-terminal 18O label takes the residue's O): kin
  // lists them per element, the element first.
  std::vector<int> n_term_counts, c_term_counts;
  std::vector<int> ion_adjust[6];
  bool ion_made[6] = {};
  double ion_shift[6] = {};  // what each type adds to b or y, monoisotopic, where made
  std::vector<std::vector<int>> kin;
  // Per letter, for sums taken straight from the table: its counts are all 0 or more.
  bool whole[256] = {};
  // For sequences of such letters alone: whether neither terminal group has a count below 0,
  // and the longest sequence whose masses, added up with the terminal groups, are certainly
  // finite (0 where a mass is not: such a sequence is summed to tell).
  bool terms_whole = false;
  size_t finite_length = 0;
};

// The ion types in the order of PeptideChemistry::ion_adjust: N-terminal ones first.
constexpr IonType kIonOrder[6] = {IonType::a, IonType::b, IonType::c,
                                  IonType::x, IonType::y, IonType::z};

// The chemistry in force, loading the configuration (no modifications) when nobody has; taken
// again when the residue lists were built again or a terminal group was set since the last
// call.
const PeptideChemistry& current_peptide_chemistry();
// Takes the snapshot of the calling thread's chemistry state into *chemistry.
void take_peptide_snapshot(PeptideChemistry* chemistry);
// The chemistry a read peptide was read over: its own when it has one, else the one in force.
const PeptideChemistry& peptide_chemistry_of(const Peptide& peptide);

// A PeptideError of status at offset with message.
PeptideError refusal(PeptideStatus status, size_t offset, std::string message);

// The first element whose count in part (element_count counts of a part of a peptide) with
// the adjustment of ion type kIonOrder[type] (none for type -1), its isotopes' counted with it,
// is below 0, with that count in *count; -1 for none.
int ion_short_of(const PeptideChemistry& chemistry, const long* part, int type, long* count);

// Whether the element table can weigh formula (every symbol it reads defined); otherwise
// *error holds kUnknownElement at offset with a message naming the symbol.
bool formula_weighable(const char* formula, size_t offset, PeptideError* error);

// Where a bracketed residue stands: its number (from 1), and whether it is the first or the
// last residue of the sequence.
struct ResiduePlace {
  size_t number = 0;
  bool first = false;
  bool last = false;
};

// The formula of one named bracket added to *formula, as a variable modification adds it:
// residue is the letter modified (standing at place), or '\0' with terminus 'n' or 'c'; for
// the first name of a residue or terminus (first) *formula is set to the base first, otherwise
// it holds the formula so far. offset is the bracket's, for the error. Refuses a definition
// whose sites for the residue are terminal ones only, on a residue at neither such terminus,
// and counts that add up past the 32-bit range; the formula given weighs without a fault.
PeptideError add_named_bracket(const char* name, size_t name_length, char residue, char terminus,
                               const ResiduePlace& place, size_t offset, bool first,
                               std::string* formula);

// The base formula a named bracket on residue starts from: the configured residue's formula as
// written, or the current one for a SILAC residue.
PeptideError bracket_base_formula(char residue, size_t offset, std::string* formula);

// ---- Fragment ions, shared by fragment_masses and the ion series ----------------------------

// What ions of type add to b (a, b, c) or to y (x, y, z), monoisotopic or average, into *shift;
// the fault of the first group the type needs that the element table cannot weigh.
PeptideError fragment_shift(const PeptideChemistry& chemistry, IonType type, bool average,
                            double* shift);
// The refusal of an ion of type whose mass is not finite.
PeptideError fragment_range_error(IonType type);

// read_peptide over a built chemistry without its reading of plain letters straight from the
// tables: every sequence takes the full reading (for the tests that compare the two).
PeptideError read_peptide_in_full(const ptx::Chemistry& chemistry, const char* text,
                                  size_t length, Peptide* peptide);
