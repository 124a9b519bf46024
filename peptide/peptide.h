// Peptides over the chemistry in force: the residue formulas, terminal groups and labelling
// that the configuration and the caller's modification selection give (load_configuration).
// Masses and m/z of a sequence, its elemental composition, its fragment ions, and the details
// of every modification definition.
//
// Sequence text: residue letters of aaSymbols (a variable modification's letter, such as 'm',
// stands for its modified residue) or of aaSymbolsNoBZ (the CNBr residue 'o'), with modifications written in brackets, a subset of the
// HUPO-PSI ProForma notation:
//   PEPM[Oxidation]K        a residue followed by [NAME], NAME a definition's id (compared
//                           literally, case and spaces included)
//   [Acetyl]-PEPTIDE        [NAME]- before the first residue: the N-terminus
//   PEPTIDE-[Amidated]      -[NAME] after the last residue: the C-terminus
//   PEPM[+15.9949]K         a signed mass delta in Da, added to monoisotopic and average alike
//                           (also on a terminus: [+42.0106]-PEPTIDE)
// Several brackets may follow one residue or stand at one terminus; they add up.
//
// A bracketed name weighs exactly what the same definition selected as a variable modification
// gives: a residue's variant is the configured residue's formula (the current one for a SILAC
// residue) combined with the definition's formula for that residue's first site, and a
// terminus is "H" (N) or "O H" (C) combined with the formula of its last terminal site ("*"
// with term n or ^, c or $), each formula labelled under metabolic labelling unless the
// definition is used as written (useMetabolicIsotope). The group in force is replaced: a
// bracketed N-terminus does not keep a fixed N-terminal modification, as the variable terminal
// mass does not.
//
// A sequence is user input, not configuration: every function here reports bad input in its
// result (PeptideError, with the offset of the fault) and never ends the process for it. A fault
// of the configuration itself (a residue formula naming an undefined element) ends the process
// as the rest of the library does. The first call loads the configuration (without
// modifications) when nobody has.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chemistry/chemistry.h"

// The proton's mass, CODATA 2018, in Da.
constexpr double kProtonMass = 1.007276466621;

// What a peptide function refused; kOk for none.
enum class PeptideStatus {
  kOk,
  kEmptySequence,         // no residue
  kUnknownResidue,        // a character that is no residue letter
  kAfterCTerminus,        // anything after the C-terminal brackets
  kMisplacedBracket,      // a bracket before the first residue not followed by '-'
  kUnclosedBracket,       // '[' without its ']'
  kEmptyBracket,          // "[]"
  kUnknownModification,   // no definition has the name as its id
  kNoFormulaForSite,      // the definition gives no formula for that residue or terminus
  kUnusableDefinition,    // the setup would refuse the definition itself as variable
  kBadDelta,              // a bracket starting with '+' or '-' that is not a finite number
  kUnknownElement,        // a formula that the element table cannot weigh
  kNegativeCount,         // a residue, terminal group or fragment ion with a count below 0
  kNotAtTerminus,         // a definition whose sites for the residue are terminal ones only,
                          // on a residue that is not at that terminus
  kCountOutOfRange,       // brackets adding a count past the 32-bit range
  kMassOutOfRange,        // a delta, a mass or an ion past a double's range
  kSecondNTerminus,       // a second N-terminal group ([A]-[B]-PEPTIDE)
};

// A refusal and where it is: offset is the byte offset (from 0) in the text of the character
// at fault (the '[' of a bracket). message says what is wrong without the offset, in plain
// text; empty when status is kOk.
struct PeptideError {
  PeptideStatus status = PeptideStatus::kOk;
  size_t offset = 0;
  std::string message;

  bool ok() const { return status == PeptideStatus::kOk; }
};

// A sequence read under the chemistry in force, brackets applied. Places are numbered as in
// bracket_formulas: 0 the N-terminus, 1..n the residues, n + 1 the C-terminus.
struct Peptide {
  std::string residues;          // the residue letters, in order, brackets taken out
  std::vector<double> mono;      // each residue's monoisotopic mass, its named brackets included
  std::vector<double> average;   // each residue's average mass, its named brackets included
  double n_term_mono = 0.0;      // the N-terminal group (normally H), its named brackets included
  double n_term_average = 0.0;
  double c_term_mono = 0.0;      // the C-terminal group (normally O H), its named brackets
  double c_term_average = 0.0;   // included
  // The formulas that named brackets gave, by place: read by peptide_composition.
  std::vector<std::pair<size_t, std::string>> bracket_formulas;
  // The names of its named brackets as written, in the order written.
  std::vector<std::string> bracket_names;
  // The same names by place, in the order written: what spectrum annotation reads a
  // definition's losses from.
  std::vector<std::pair<size_t, std::string>> bracket_places;
  // The mass deltas: each place's own (the sum of its deltas, places with a delta only, in
  // order), and the sum of all of them in the order written, which the masses add once, after
  // the residues (delta_average is the same sum: a delta adds to both masses alike).
  std::vector<std::pair<size_t, double>> deltas;
  double delta_mono = 0.0;
  double delta_average = 0.0;
  // The chemistry the peptide was read over (read_peptide over a ptx::Chemistry); null for the
  // chemistry in force. Every function over the peptide uses this one.
  std::shared_ptr<const ptx::Chemistry> chemistry;
};

// A letter a peptide may use after the selection, and the letter of the record it weighs as.
struct PeptideLetter {
  char symbol;
  char source;      // 'B' weighs as 'D'; a letter of its own as itself
  bool in_symbols;  // a letter of aaSymbols, whose values the per-letter arrays hold
};

// The letters a sequence may use: aaSymbols in order with aaSymbolSources, then the letters
// that only aaSymbolsNoBZ holds (the CNBr residue 'o') with their sources. The residue table
// must be built.
std::vector<PeptideLetter> peptide_letters();
// The same over a built chemistry.
std::vector<PeptideLetter> peptide_letters(const ptx::Chemistry& chemistry);

// Reads length bytes of text (residue letters and brackets, as above) into *peptide, replacing
// what it held. Returns kOk, or the first fault from the left (an empty text is
// kEmptySequence at offset 0); *peptide is unspecified after a fault. Besides the text's own
// faults it refuses what would weigh wrongly:
// - a residue or bracketed terminal group with a count below 0 (M[Met-loss][Met-loss], a SILAC
//   label bracketed on a residue a fixed SILAC modification labelled, a variable letter the
//   setup made negative), at the bracket that left it so or at the letter; and a fragment ion
//   of any type, or the peptide, holding a bracketed place and a count below 0 (a1 of
//   M[Met-loss]PEPK; an element's isotope symbols count with it), at the residue that ends
//   (N-terminal ions) or starts (C-terminal ions) it;
// - a named bracket on a residue for which the definition has terminal sites only (term n or
//   ^, c or $), on a residue that is not the first (n) or last (c) one;
// - brackets whose counts add up past the 32-bit range, at the bracket;
// - a delta beyond a double's range, and a mass (the peptide's, or the part a fragment ion is
//   made of) that is not finite, at the place where it stops being so;
// - a second N-terminal group ([+1]-[+2]-PEPK).
// The checks of the whole (fragment ions, finite masses) are made once the text is read, each
// walking from its terminus; of the two faults they find, the one nearer the start is returned.
PeptideError read_peptide(const char* text, size_t length, Peptide* peptide);
// The same over a built chemistry, which *peptide then holds. Safe from several threads at once.
PeptideError read_peptide(const ptx::Chemistry& chemistry, const char* text, size_t length,
                          Peptide* peptide);

// The notes of a read peptide over the plan of its chemistry (Chemistry::plan, or the plan of the
// selection the process chemistry was loaded with): each named bracket on a residue whose fixed
// changes its modified forms do not keep (Plan::fixed_residues) weighs from the residue as
// configured. One note a bracketed residue, severity kWarning, code kBracketLosesFixed, its place
// the residue's index (from 0) and letter; the message says so without naming the sequence.
std::vector<ptx::Diagnostic> peptide_notes(const ptx::Plan& plan, const Peptide& peptide);

// The peptide's neutral monoisotopic (or average) mass: the N-terminal group, the residues in
// order and the C-terminal group, added in that order, then the sum of the deltas (so that
// deltas that cancel leave the mass exactly as without them).
double peptide_mass(const Peptide& peptide, bool average);

// The m/z of the neutral mass at charge z (z >= 1) protons: (M + z * kProtonMass) / z.
double peptide_mz(double mass, int charge);

// read_peptide, then peptide_mass: *mass is set only when the result is kOk.
PeptideError peptide_mass(const char* text, size_t length, bool average, double* mass);
PeptideError peptide_mass(const ptx::Chemistry& chemistry, const char* text, size_t length,
                          bool average, double* mass);

// The elemental composition of a peptide: one count per element of the formula element list
// (formula_elements, in its order), the terminal groups, the residues and every named bracket
// included; deltas have no formula and are kept apart as masses.
struct PeptideComposition {
  std::vector<long> counts;
  double delta_mono = 0.0;
  double delta_average = 0.0;
};
// The composition of a read peptide. Weighing counts with the element table's masses gives
// peptide_mass minus the deltas.
PeptideComposition peptide_composition(const Peptide& peptide);
// The composition as formula text ("C34 H53 N7 O15"): the elements with a count other than 0,
// in the element table's order, the empty text for none.
std::string composition_formula(const PeptideComposition& composition);
// The same over a built chemistry's element table.
std::string composition_formula(const ptx::Chemistry& chemistry,
                                const PeptideComposition& composition);

// ---- Fragment ions ---------------------------------------------------------------------------
//
// With N and C the peptide's terminal groups and residues r1..rn (brackets included), the
// neutral masses of ion number i, 1 <= i <= n - 1, are
//   b_i = N + r1..ri - H        a_i = b_i - C O      c_i = b_i + N H3
//   y_i = C + r(n-i+1)..rn + H  x_i = y_i + C O - H2 z_i = y_i - N H3
// (z is the even-electron ion; the radical z-dot is z + H), weighed over the element table in
// force (labelled under metabolic labelling). An ion's m/z at charge z is peptide_mz(mass, z).

enum class IonType : char { a = 'a', b = 'b', c = 'c', x = 'x', y = 'y', z = 'z' };

// The ion type a letter names ('a', 'b', 'c', 'x', 'y', 'z'); false for any other letter.
bool ion_type_from_letter(char letter, IonType* type);

// The neutral masses of the ions of one type, numbers 1 to n - 1 in ascending order, into
// *masses (replacing what it held; empty for a single residue). An ion adds the deltas of the
// places it holds after its residues. Fails with kUnknownElement (offset 0) when the element
// table lacks an element that type needs (H, C, N or O), and with kMassOutOfRange (offset 0)
// for an ion that is not finite (a peptide read_peptide accepted has none).
PeptideError fragment_masses(const Peptide& peptide, IonType type, bool average,
                             std::vector<double>* masses);

// ---- Modification definitions in detail -----------------------------------------------------

// One site of a definition, as the configuration writes it.
struct ModificationSiteDetails {
  char residue = '\0';       // the aa letter ('*' for a terminus; '\0' when absent)
  char terminus = '\0';      // the term letter ('n', 'c', '^', '$'), '\0' for none
  bool has_formula = false;  // the site's own formula attribute
  std::string formula;
  std::string ref;           // the ref attribute, empty for none
  bool weighed = false;      // the site's own formula weighed as the definition's is
  double mono = 0.0;
  double average = 0.0;
};

// One <mod> element, in document order. The deltas weigh the definition's own formula over the
// element table as loaded, before any labelling exchanged an element with its isotope; weighed
// is false when there is no formula or the table cannot weigh it (weigh_error says why).
struct ModificationDetails {
  std::string id;
  bool has_id = false;
  bool has_formula = false;
  std::string formula;
  bool weighed = false;
  double mono = 0.0;
  double average = 0.0;
  std::string weigh_error;
  std::string type;            // the type attribute as written ("" when absent)
  bool cyclic = false;         // type is "cyclic"
  std::vector<ModificationSiteDetails> sites;
  bool labelling = false;      // has an isotope attribute: labels element with isotope
  std::string label_element;
  std::string label_isotope;
  bool silac = false;          // DEQType is "SILAC"
  bool as_written = false;     // useMetabolicIsotope present: not relabelled under labelling
};

// Every definition of the configuration's <modifications> section, in document order (none
// without the section).
std::vector<ModificationDetails> modification_details();
// The same over a built chemistry: its configuration, weighed over its element table.
std::vector<ModificationDetails> modification_details(const ptx::Chemistry& chemistry);
