// The chemistry as a value: a configuration read without ending the process, its findings as
// values, a plan of what a modification selection does, and an immutable Chemistry built from
// both that the caller owns and may share between threads.
//
// The process-wide interface of the library (load_configuration, InitAminoAcids,
// InitializeModifications, aaTable, ...) is the process's default chemistry. It is built by the
// same readers and the same setup code as build_chemistry: a value build runs them over a state
// of its own, where every fatal message and document error becomes a Diagnostic instead of the
// end of the process, and where nothing the process holds is read or written.
//
//   ptx::ConfigurationResult read = ptx::read_configuration("msparams_ptx");
//   ptx::Selection selection;
//   selection.fixed = {"Carbamidomethyl"};
//   ptx::ChemistryResult built = ptx::build_chemistry(*read.configuration, selection);
//   Peptide peptide;
//   if (built.ok() && read_peptide(*built.chemistry, "PEPTIDEK", 8, &peptide).ok()) ...
//
// Threads: Configuration and Chemistry are immutable and may be used from any number of threads
// at once, as may every function of this header; the structs (Diagnostic, Selection, Plan and
// what it holds, the results) are plain values that own what they hold, like any std:: value.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ptx {

// ---- Findings ---------------------------------------------------------------------------------

enum class Severity {
  kFatal,          // the process build writes a fatal message and exits with status 1
  kDocumentError,  // the process build raises ConfigDocumentError with `status`
  kWarning,        // the build goes on; what it gives may not be what was meant
  // The build goes on, but it does not apply the selection as given (a name no definition has,
  // a variable name the gate keeps out, a mode that differs from a known one only in case): a
  // program that takes the selection from its user refuses it rather than weighing with it.
  kRefusal,
};

// The stable codes of the findings. A code names the rule, never the wording of a message: a
// program may test for it, and new rules get new codes.
namespace code {
// Reading the file.
inline constexpr char kUnreadable[] = "file-unreadable";  // cannot be opened or parsed
// Stops of a build (severity kFatal or kDocumentError); `process_message` holds the bytes.
inline constexpr char kElementNoSymbol[] = "element-no-symbol";
inline constexpr char kElementSymbolTwice[] = "element-symbol-twice";
inline constexpr char kElementNoIsotope[] = "element-no-isotope";
inline constexpr char kIsotopeNoMass[] = "isotope-no-mass";
inline constexpr char kIsotopeBadMass[] = "isotope-bad-mass";
inline constexpr char kIsotopeBadAbundance[] = "isotope-bad-abundance";
inline constexpr char kResidueNoSymbol[] = "residue-no-symbol";
inline constexpr char kResidueSymbolNot7Bit[] = "residue-symbol-not-7-bit";
inline constexpr char kResidueNoComposition[] = "residue-no-composition";
inline constexpr char kResidueListFull[] = "residue-list-full";
inline constexpr char kResidueLetterNot7Bit[] = "residue-letter-not-7-bit";
inline constexpr char kFormulaUndefinedElement[] = "formula-undefined-element";
inline constexpr char kFormulaCountRange[] = "formula-count-out-of-range";
inline constexpr char kFormulaTooLong[] = "formula-too-long";
inline constexpr char kModificationUndefined[] = "modification-undefined";
inline constexpr char kModificationRefused[] = "modification-refused";
inline constexpr char kDocumentError[] = "document-error";
inline constexpr char kOutOfMemory[] = "out-of-memory";
inline constexpr char kBuildStopped[] = "build-stopped";  // any other fatal message
// Notes of a plan (severity kWarning): what applying the selection does that may not be meant.
inline constexpr char kStackedFixed[] = "stacked-fixed";
inline constexpr char kFixedLostOnVariant[] = "fixed-lost-on-variant";
inline constexpr char kRankLetter[] = "rank-letter";
inline constexpr char kVariantSkipped[] = "variant-skipped";
inline constexpr char kTerminalSiteNamesResidue[] = "terminal-site-names-residue";
inline constexpr char kTerminalSetTwice[] = "terminal-set-twice";
inline constexpr char kChangesNothing[] = "changes-nothing";
inline constexpr char kNameGivenTwice[] = "name-given-twice";
inline constexpr char kFixedSiteNoTerminus[] = "fixed-site-unknown-terminus";
inline constexpr char kFixedNoSiteApplies[] = "fixed-no-site-applies";
inline constexpr char kLetterHidesVariant[] = "letter-hides-variant";
inline constexpr char kCysteineNamedTwice[] = "cysteine-named-twice";
inline constexpr char kFixedSeveralResidues[] = "fixed-several-residues";
inline constexpr char kModeUnknown[] = "mode-unknown";  // none of search_modes(), in any case
inline constexpr char kVariantNegativeCount[] = "variant-negative-count";
// Refusals of a selection (severity kRefusal).
inline constexpr char kNoSuchModification[] = "no-such-modification";
inline constexpr char kVariableKeptOut[] = "variable-kept-out";
inline constexpr char kModeCase[] = "mode-case";
// Findings of the sections as read that stop the process build, beside the stops above
// (severity kDocumentError, status E_POINTER).
inline constexpr char kNoElementsSection[] = "no-elements-section";
inline constexpr char kNoAminoAcidsSection[] = "no-amino-acids-section";
// Lint findings (severity kWarning). kResidueNoComposition, kFormulaUndefinedElement and
// kFormulaCountRange name the same rules in a formula no build weighs at load (a definition's, a
// site's, a residue's the table does not weigh): severity kWarning then.
inline constexpr char kSectionRepeated[] = "section-repeated";  // the library reads the first
inline constexpr char kAbundanceNoneAboveZero[] = "abundance-none-above-zero";
inline constexpr char kAbundanceSumFarFromOne[] = "abundance-sum-far-from-one";
inline constexpr char kFirstIsotopeNotMostAbundant[] = "first-isotope-not-most-abundant";
inline constexpr char kResidueOutsideSection[] = "residue-outside-section";
inline constexpr char kResidueEmptySymbol[] = "residue-empty-symbol";
inline constexpr char kResidueSymbolTwice[] = "residue-symbol-twice";  // the last is used
inline constexpr char kResidueUnlisted[] = "residue-unlisted";  // no list lets a peptide use it
inline constexpr char kFormulaReadInPart[] = "formula-read-in-part";
inline constexpr char kModificationNoId[] = "modification-no-id";
inline constexpr char kModificationIdTwice[] = "modification-id-twice";  // the first is used
inline constexpr char kModificationNoType[] = "modification-no-type";
inline constexpr char kModificationNoSite[] = "modification-no-site";
inline constexpr char kTypeCase[] = "type-case";
inline constexpr char kDeqTypeCase[] = "deqtype-case";
inline constexpr char kMetabolicIsotopeReadsFalse[] = "metabolic-isotope-reads-false";
inline constexpr char kLabellingNoSymbol[] = "labelling-no-symbol";
inline constexpr char kLabellingUndefinedSymbol[] = "labelling-undefined-symbol";
inline constexpr char kSiteNoResidue[] = "site-no-residue";
inline constexpr char kSiteUnknownResidue[] = "site-unknown-residue";
// Isotope data that weighs wrongly without looking wrong: abundances summing to near 1 but not
// to 1 within 0.001, a mass that is no nuclide's (or one that overflows a weighing), isotopes
// of one element farther apart than an isotope pattern spans.
inline constexpr char kAbundanceSumNotOne[] = "abundance-sum-not-one";
inline constexpr char kIsotopeMassNotNuclide[] = "isotope-mass-not-nuclide";
inline constexpr char kIsotopeMassOverflows[] = "isotope-mass-overflows";
inline constexpr char kIsotopeSpanTooWide[] = "isotope-span-too-wide";
inline constexpr char kResidueEmptyFormula[] = "residue-empty-formula";  // it weighs 0
// What the library does not read as written: an attribute it does not know (with the nearest
// known name), a value an edit or two from the one it compares with, a terminus it has no use
// for.
inline constexpr char kAttributeUnknown[] = "attribute-unknown";
inline constexpr char kTypeMisspelt[] = "type-misspelt";
inline constexpr char kDeqTypeMisspelt[] = "deqtype-misspelt";
inline constexpr char kSiteUnknownTerminus[] = "site-unknown-terminus";
// Notes of a read peptide (peptide_notes, severity kWarning).
inline constexpr char kBracketLosesFixed[] = "bracket-loses-fixed";
// A site's neutralLoss formula that the ion series cannot weigh or label, and leaves out
// (severity kWarning).
inline constexpr char kNeutralLossUnusable[] = "neutral-loss-unusable";
}  // namespace code

// Where a finding lies. Fields that do not apply are empty (or -1, 0). A plain value.
struct Place {
  std::string section;    // "elements", "aminoAcids", "modifications", "selection", ""
  int index = -1;         // the element's place in its section, from 0
  std::string id;         // its symbol or id as written
  std::string attribute;  // the attribute at fault
  int line = 0;           // the line in the file, from 1; 0 where not known
  std::string text;       // the place in words: "aa 'U'", "site 2 'T' of mod 'Sited'"
};

// One finding. A plain value.
struct Diagnostic {
  Severity severity = Severity::kFatal;
  std::string code;  // one of ptx::code
  Place place;
  std::string message;  // plain text, one line
  // Fatal: the exact bytes the process build writes after the error banner when it starts with
  // errno clear (the system error line included when the build itself meets one). Empty for
  // the other severities.
  std::string process_message;
  // Fatal: what the process build writes to standard output before the banner ("\n<BR>temp_element:
  // Se" for an undefined element); empty otherwise.
  std::string output_before;
  int32_t status = 0;  // kDocumentError: the ConfigDocumentError status
  // Whether the finding holds for every selection, or only for the selections that reach it
  // (a definition's fault stops only the builds that apply that definition).
  bool every_selection = true;
};

// ---- The configuration ----------------------------------------------------------------------

struct ConfigurationData;      // the library's own: the parsed document and its indexes
struct ConfigurationFindings;  // the findings, computed on first request

// A pxconfig.xml as read, immutable. Safe to use from several threads at once.
class Configuration {
 public:
  explicit Configuration(std::shared_ptr<const ConfigurationData> data);
  // The name shown in messages: the directory it was read from, or the name given with the
  // text; the build's fatal messages name "<name>/pxconfig.xml".
  const std::string& name() const;
  // Every finding of the sections as read (elements, residues, definitions), in section order,
  // each with whether it holds for every selection. Computed on first request.
  const std::vector<Diagnostic>& diagnostics() const;
  const ConfigurationData& data() const { return *data_; }
  const std::shared_ptr<const ConfigurationData>& shared_data() const { return data_; }

 private:
  std::shared_ptr<const ConfigurationData> data_;
  std::shared_ptr<ConfigurationFindings> findings_;
};

struct ConfigurationResult {
  std::shared_ptr<const Configuration> configuration;  // null only when unreadable
  std::vector<Diagnostic> diagnostics;                 // the unreadable file's finding, if any
  bool ok() const { return configuration != nullptr; }
};

// "<params_dir>/pxconfig.xml" read and parsed as load_configuration reads it ('\\' and '/' both
// separators, "" the working directory); the finding of a file that cannot be opened or parsed
// carries load_configuration's message.
ConfigurationResult read_configuration(const std::string& params_dir);
// The same from text; name stands for the directory in messages.
ConfigurationResult parse_configuration(const std::string& text, const std::string& name);

// ---- The selection ----------------------------------------------------------------------------

// What the process build takes from the settings and the load's arguments. A plain value.
struct Selection {
  std::vector<std::string> fixed;      // applied in order; the labelling one first
  std::vector<std::string> variable;   // when the program and mode let them take part
  std::optional<std::string> program;  // null: no program named
  std::string mode = "identity";
  std::string enzyme = "Trypsin";
  std::string user_aa;  // the user residue 'u' when not empty
  std::string n_term_name = "Hydrogen";
  std::string n_term_formula = "H";
  std::string c_term_name = "Free Acid";
  std::string c_term_formula = "O H";
  std::string cys_mod = "unmodified";
  bool lowercase_hydrogen = false;  // load_configuration's flag with an empty text
};

// ---- The plan of a selection --------------------------------------------------------------------

// One modification as the setup applied it: the fixed ones in order (the labelling one first, and
// once however often it is named), then the variable ones in order, each naming on its own.
struct Application {
  std::string modification;  // the definition's id as selected
  bool variable = false;
  int position = -1;         // its place in selection.fixed or selection.variable, from 0
  bool labelling = false;    // an isotope attribute: as fixed it exchanges an element, no site read
  bool cyclic = false;       // (fixed) type "cyclic": its sites only name the cysteine
  bool silac = false;        // (fixed) DEQType "SILAC"
  int sites = 0;             // its <site> children (0 for a labelling one applied as fixed)
  int cysteine_names = 0;    // (fixed) its sites that named the cysteine modification
};

// One change of a residue's or a terminal group's formula by a fixed modification, in order.
struct FormulaChange {
  std::string modification;  // the definition's id as selected
  int application = -1;      // its entry in Plan::applied
  int site = 0;              // its site, from 0
  char residue = '\0';       // the residue changed; '\0' for a terminus
  char terminus = '\0';      // 'n' or 'c' for a terminal group; any other term changes nothing
  char named_residue = '\0'; // a terminal site's aa as written, which the setup does not look at
  std::string before;        // the formula before the change
  std::string added;         // what the site adds, labelled
  std::string after;         // the formula after it
  bool wins = false;         // the last change of its place: what the built tables hold
};

// A residue that fixed modifications changed, and whether the modified forms made from it (a
// variable modification's variant, a named bracket in a sequence) keep those changes: the
// residues of the SILAC definition applied last start from the current formula, every other
// residue from its formula as configured.
struct FixedResidue {
  char residue = '\0';
  std::vector<std::string> modifications;  // those that changed it, each once, in order
  bool kept_by_forms = false;
};

// One modified residue a variable modification makes.
struct Variant {
  char letter = '\0';        // its letter ('m', then 'b', 'j', 'z' for later forms); '\0': none
  char residue = '\0';       // the residue it modifies
  std::string modification;  // the definition's id as selected
  int application = -1;      // its entry in Plan::applied
  std::string defined_by;    // the definition that gives the site (a ref's target), else the id
  int site = 0;              // from 0
  int form = 0;              // the residue's forms made before this one (0 for its first)
  std::string base;          // the base formula it starts from
  std::string added;         // what the site adds, labelled
  std::string formula;       // base and added combined
  bool fixed_reaches = false;  // a fixed change of the residue is part of the base (SILAC)
  bool residue_fixed = false;  // the residue has a fixed change (that the variant may lose)
  bool label_reaches = false;  // a metabolic labelling is in force: the element table's
                               // exchange weighs the variant labelled, its added formula is
                               // relabelled unless used as written
};

// A variable terminal mass: a site on any residue at a terminus.
struct TerminalMass {
  std::string modification;
  int application = -1;  // its entry in Plan::applied
  int site = 0;
  char terminus = 'n';  // 'n' or 'c'
  std::string formula;  // the terminal group's formula with the site's added
  double mass = 0.0;    // weighed with the selection's mass function (monoisotopic)
};

// The fields are what the build did; after a stop, what it did before it (the gate,
// variable_take_part, is the settings' and known in any case). A plain value.
struct Plan {
  Selection selection;
  std::string labelling;      // the labelling definition applied, "" for none
  std::string label_element;  // the element it exchanges with its isotope
  std::string label_isotope;
  bool silac = false;             // a SILAC definition was applied
  std::string silac_residues;     // its site residues
  std::vector<Application> applied;
  std::vector<FormulaChange> changes;
  std::vector<FixedResidue> fixed_residues;  // in the order of their first change
  std::string cys_mod;            // the cysteine name after the selection
  std::string n_term_name, n_term_formula, c_term_name, c_term_formula;
  bool variable_take_part = false;  // the program and mode let variable modifications in
  std::vector<Variant> variants;
  std::vector<TerminalMass> terminal_masses;
  std::string letters;            // the letters a peptide may use after the selection
  // The stop of the build (severity kFatal or kDocumentError), if any, first; then the
  // selection's refusals (kRefusal) and the notes (kWarning), computed from the fields above and
  // the configuration's document. A note's message is one line of plain text that names the
  // selection's fields as pxchem's options do (--fixed, --variable, --mode, --program).
  std::vector<Diagnostic> findings;
  bool ok() const;                // no finding stops the build (refusals and notes do not)
};

// The refusals a selection has whatever the configuration: a mode that differs from a known
// mode only in case. plan_selection's findings hold them too; a program that cannot read its
// configuration can still ask for them.
std::vector<Diagnostic> selection_refusals(const Selection& selection);

// The search modes the setup's gate knows, compared exactly: "identity", "variable", "homology".
// Any other mode is taken as one more mode that is none of them.
const std::vector<std::string>& search_modes();

// What applying selection to configuration does, as data; nothing of the process is read or
// changed.
Plan plan_selection(const class Configuration& configuration, const Selection& selection);

// ---- The chemistry
// --------------------------------------------------------------------------------

struct ChemistryData;  // the library's own: the built tables

// The tables a selection gives: the element table after labelling, the residue table and lists,
// the terminal groups, the variants and the variable terminal masses. Immutable: every function
// over a const Chemistry& may be called from several threads at once.
class Chemistry : public std::enable_shared_from_this<Chemistry> {
 public:
  explicit Chemistry(std::unique_ptr<ChemistryData> data);
  ~Chemistry();
  Chemistry(const Chemistry&) = delete;
  Chemistry& operator=(const Chemistry&) = delete;

  const Plan& plan() const;
  const Selection& selection() const;

  // The element table after labelling, in the configuration's order.
  int element_count() const;
  const char* element_symbol(int i) const;
  double element_monoisotopic_mass(int i) const;
  double element_average_mass(int i) const;
  // A residue's formula after the selection (null when the letter has none), and the residue
  // lists as the process build leaves them.
  const char* residue_formula(char letter) const;
  const char* residue_id(char letter) const;
  std::string symbols() const;        // aaSymbols
  std::string symbols_no_bz() const;  // aaSymbolsNoBZ
  std::string n_term_formula() const;
  std::string c_term_formula() const;
  double variable_n_term_mass() const;
  double variable_c_term_mass() const;

  const ChemistryData& data() const { return *data_; }

 private:
  std::unique_ptr<ChemistryData> data_;
};

struct ChemistryResult {
  std::shared_ptr<const Chemistry> chemistry;  // null when a finding stops the build
  std::vector<Diagnostic> diagnostics;          // the stop (first), the refusals and the notes
  Plan plan;
  bool ok() const { return chemistry != nullptr; }
};

// Builds the chemistry of selection over configuration, as the process build would, without
// ending the process or touching its state. Safe to call from several threads at once.
ChemistryResult build_chemistry(const Configuration& configuration, const Selection& selection);

// A formula weighed over a chemistry: ok false (with the offset and the message) for an
// undefined element, a count out of range or a formula read only in part.
struct FormulaMass {
  bool ok = false;
  double mono = 0.0;
  double average = 0.0;
  size_t offset = 0;
  std::string message;
};
FormulaMass formula_mass(const Chemistry& chemistry, const char* formula);
// One count per element of the chemistry's table (formula_to_multiplier_list over it); empty
// with *error set when the formula cannot be weighed.
std::vector<int> multiplier_list(const Chemistry& chemistry, const char* formula,
                                 std::string* error);

// ---- Lint -------------------------------------------------------------------------------------

// The findings that are not a by-product of building: what a lab gets wrong that every build
// takes without a word (abundances far from 1, a first isotope that is not the most abundant,
// a type or DEQType that differs from a known value in case only, ...). Severity kWarning.
std::vector<Diagnostic> lint(const Configuration& configuration);

// What a lint looks at.
struct LintScope {
  bool elements = true;            // the <elements> section: symbols and isotope data
  bool residues = true;            // the <aminoAcids> section and aa elements outside it
  bool all_modifications = true;   // every mod of <modifications>
  std::vector<std::string> modification_ids;  // without all_modifications: the mods looked at
  // Also the findings of the same rules that stop a build (severity kFatal, or kDocumentError
  // for a section the build cannot do without), each in its place: one pass that says
  // everything a lab must mend, as pxchem check prints it.
  bool with_stops = false;

  // Everything: what lint(configuration) looks at.
  static LintScope everything() { return LintScope(); }
  // The element table, the residues and the definitions whose ids are given (every mod with
  // one of these ids, so that an id defined twice is found): what a build with a selection of
  // these ids uses.
  static LintScope used_by(std::vector<std::string> ids);
};

// The findings of lint(configuration) that lie in scope, in the same order.
std::vector<Diagnostic> lint(const Configuration& configuration, const LintScope& scope);
// The findings only built tables show: a residue letter the chemistry's table defines that no
// residue list holds, so that no peptide can use it (scope.residues). Severity kWarning.
std::vector<Diagnostic> lint(const Chemistry& chemistry, const LintScope& scope);

// The file a configuration read from directory is: "<directory>/pxconfig.xml" written with '/'
// only (a '\\' of the directory is a separator) and without repeated trailing separators; "" is
// the working directory, ".".
std::string configuration_file(const std::string& directory);

// ---- Messages --------------------------------------------------------------------------------

// The plain text of one of the library's messages (HTML fragments for a page): the markup tags
// (br, b, p, ...) removed, br and p as line breaks, character references decoded (&lt; &#39;
// &#x41; &nbsp; ...), every line trimmed, blank lines dropped. Anything else between '<' and
// '>' (such as "<elements>") is text and stays.
std::string plain_message(const char* html);

// ---- The process chemistry ----------------------------------------------------------------------

// An immutable snapshot of the process chemistry, taken when its build returned (building it
// first, as a residue accessor does, when nothing has); null when that build did not complete
// (it raised ConfigDocumentError). Direct writes to the process globals, swap_element_data,
// put_n_term and put_c_term after the build do not reach the snapshot; the no-chemistry forms
// of the peptide functions follow them as they always have. Its plan holds the selection and
// what the build left (terminal groups, cysteine name, letters); the steps in detail are
// plan_selection's. Safe to call from several threads once the process chemistry is built.
std::shared_ptr<const Chemistry> default_chemistry();
// What the process chemistry was built with; nothing before it is built. A program can learn
// from it that a later selection is not in force.
std::optional<Selection> default_selection();

}  // namespace ptx
