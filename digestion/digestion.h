// Digestion over a chemistry: the named enzymes and their cleavage rules, proteins read from
// FASTA files, the peptides a digest gives, and a mass index of candidate peptides for
// precursor m/z. Every function here takes a built ptx::Chemistry (its residue masses, terminal
// groups, variants and labelling) and reports bad input in its result, never ending the process.
//
// Cleavage rules are written in one grammar:
//   RULE := SITE (';' SITE)*        or the empty text: no site at all ("no cleavage")
//   SITE := SIDE ':' CLEAVE ':' BLOCK
//   SIDE 'C': a cut after a CLEAVE residue, unless the next residue is in BLOCK;
//        'N': a cut before a CLEAVE residue, unless the previous residue is in BLOCK.
//   CLEAVE: upper-case residue letters, or '*' for every residue; BLOCK: upper-case letters,
//   possibly none.
// "C:KR:P" is Trypsin, "N:K:" Lys-N, "C:FYW:P;C:L:P" would add leucine to chymotrypsin.
//
// Threads: every function may be called from several threads at once; a CandidateIndex is
// immutable once built and may be queried from several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chemistry/chemistry.h"

namespace ptx {

// ---- Enzymes and rules ---------------------------------------------------------------------

// One site of a rule.
struct CleavageSite {
  char side = 'C';         // 'C': after a CLEAVE residue; 'N': before it
  std::string cleave;      // the residues cut at; "*" for every residue
  std::string block;       // the neighbours that block the cut
};

struct CleavageRule {
  std::vector<CleavageSite> sites;  // none: no cleavage
};

// A rule read from text: ok false with the offset (from 0) and a message naming what is wrong.
struct RuleResult {
  bool ok = false;
  CleavageRule rule;
  size_t offset = 0;
  std::string message;
};
RuleResult parse_cleavage_rule(const std::string& text);
// The rule in the grammar, as parse_cleavage_rule reads it back.
std::string rule_text(const CleavageRule& rule);

// A named enzyme: its name (as --enzyme takes it, compared exactly), its rule in the grammar,
// its PSI-MS name, whether it cuts everywhere (every peptide of the protein, which needs a
// maximum length), and what the rule takes where references disagree.
struct Enzyme {
  const char* name;
  const char* rule;
  const char* psi_ms_name;
  bool unspecific;
  const char* note;
};

// The table, in the order pxchem lists it: Trypsin, Trypsin/P, Lys-C, Lys-C/P, Lys-N, Arg-C,
// Asp-N, Glu-C, Chymotrypsin, CNBr, Pepsin A, no cleavage, unspecific.
const std::vector<Enzyme>& enzymes();
// The enzyme of that name (exactly), or null.
const Enzyme* find_enzyme(const std::string& name);
// The names, comma-separated, each quoted when it holds a space: for messages.
std::string enzyme_list();

// The name of the enzyme whose cut after M turns that M into the homoserine lactone, the
// chemistry's letter 'o' (present when the chemistry was built with this enzyme setting).
inline constexpr char kCnbrEnzyme[] = "CNBr";

// ---- Proteins and FASTA ----------------------------------------------------------------------

struct Protein {
  std::string accession;    // "P12345" of "sp|P12345|NAME_HUMAN desc", else the header's first word
  std::string description;  // the rest of the header after the first space ("" for none)
  std::string sequence;     // upper-case residue letters, the final '*' dropped
  size_t line = 0;          // the header's line in the file, from 1 (0 when not read from one)
};

// What a FASTA reading found wrong with a protein or with the file.
enum class FastaProblemKind {
  kBadLetter,          // B, Z, X, J, U, O, '*' before the end, or any other non-letter
  kEmptyHeader,        // '>' with nothing after it
  kEmptySequence,      // a header without residues
  kDuplicateAccession, // an accession a protein before it has
  kTextBeforeHeader,   // residues before the first '>'
};

struct FastaProblem {
  FastaProblemKind kind = FastaProblemKind::kBadLetter;
  std::string accession;  // the protein's ("" for kEmptyHeader and kTextBeforeHeader)
  size_t line = 0;        // the line at fault, from 1
  size_t position = 0;    // kBadLetter: the residue's place in the sequence, from 1
  char letter = '\0';     // kBadLetter: the byte as read
  std::string message;    // one line of plain text naming the protein, line and place
};

// What to do with a protein that has a problem: leave it out (it is listed in the problems),
// or refuse the whole reading at the first problem.
enum class FastaPolicy { kSkip, kRefuse };

struct FastaResult {
  bool ok = false;                      // false: error says why, proteins is empty
  std::string error;                    // the file cannot be read, is truncated, or refused
  std::vector<Protein> proteins;        // in file order
  std::vector<FastaProblem> problems;   // in file order; under kRefuse the refusal's only
};

// The FASTA text (plain) as read from name: proteins, their problems, as policy says.
FastaResult parse_fasta(const char* text, size_t length, FastaPolicy policy);
// A FASTA file: plain, or gzip-compressed (several members too) when the library was built
// with zlib (fasta_reads_gzip()); a gzip file otherwise, a truncated one, or a file that cannot
// be read is an error naming the path.
FastaResult read_fasta(const std::string& path, FastaPolicy policy);
// A protein sequence given as text (not read from a file), checked as a FASTA sequence is:
// upper-cased, spaces dropped, a final '*' dropped. False with *problem (kBadLetter or
// kEmptySequence; its message names the residue's place from 1 and why, not the protein).
bool read_protein_sequence(const std::string& text, std::string* sequence, FastaProblem* problem);
// Whether read_fasta reads gzip-compressed files.
bool fasta_reads_gzip();

// ---- Digests -----------------------------------------------------------------------------------

enum class Specificity {
  kFull,     // both ends at a cleavage site or a protein end
  kSemi,     // at least one end so
  kNone,     // any end: needs max_length
};

struct DigestOptions {
  std::string enzyme = "Trypsin";  // a name of enzymes(); ignored when rule is set
  std::string rule;                // a rule in the grammar, used when use_rule is set
  bool use_rule = false;
  int missed_cleavages = 0;        // 0 to n; only sites the rule allows count
  Specificity specificity = Specificity::kFull;
  size_t min_length = 1;
  size_t max_length = 0;           // 0: no bound (kNone and unspecific enzymes need one)
  double min_mass = 0.0;           // bounds of the neutral monoisotopic mass; max 0: none
  double max_mass = 0.0;
  // A protein that starts with M is digested both with and without it; keep_met digests it as
  // read only.
  bool keep_met = false;
};

// One peptide of a digest. start and end are 1-based places in the protein as read (end
// included); before and after are the residues beside it, '-' at a protein end.
struct DigestPeptide {
  uint32_t protein = 0;  // its index in the proteins digested
  uint32_t start = 0;
  uint32_t end = 0;
  int missed = 0;
  char before = '-';
  char after = '-';
  bool lactone = false;  // CNBr: its C-terminal M is weighed as 'o'
  double mass = 0.0;     // neutral monoisotopic mass over the chemistry
};

struct DigestResult {
  bool ok = false;
  std::string error;                   // an unknown enzyme (with the list), a bad rule, ...
  std::vector<DigestPeptide> peptides; // by protein, then start, then end
};

// The rule options name: their enzyme's, or their own rule; ok false with the message
// (unknown enzyme with the list, a rule the grammar refuses with its place, a specificity or
// enzyme that needs max_length without one, CNBr over a chemistry without 'o').
struct DigestCuts;  // the library's own: where the rule cuts, as a table

struct DigestPlan {
  bool ok = false;
  std::string error;
  CleavageRule rule;
  Specificity specificity = Specificity::kFull;
  bool lactone = false;  // CNBr
  std::shared_ptr<const DigestCuts> cuts;  // the rule as a table
};
DigestPlan plan_digest(const Chemistry& chemistry, const DigestOptions& options);

// Digests the proteins over the chemistry. A protein letter the chemistry does not weigh is an
// error naming the protein and place (read_fasta leaves none of the standard letters out).
DigestResult digest(const Chemistry& chemistry, const std::vector<Protein>& proteins,
                    const DigestOptions& options);
// One protein (index is the DigestPeptide::protein given), its peptides appended to *out.
// Returns "" or the error.
std::string digest_protein(const Chemistry& chemistry, const DigestPlan& plan,
                           const DigestOptions& options, const Protein& protein, uint32_t index,
                           std::vector<DigestPeptide>* out);
// The peptide's letters as weighed: the protein's residues, 'o' for a lactone's last M.
std::string peptide_sequence(const Protein& protein, const DigestPeptide& peptide);

// ---- Candidate peptides ------------------------------------------------------------------------

// A tolerance around an observed m/z: ppm of the theoretical m/z, or Da on the m/z axis.
struct Tolerance {
  double value = 10.0;
  bool ppm = true;
};
// "10ppm", "10 ppm", "0.02Da", "0.02 Da" (units in any case); false with *error otherwise
// (a value that is not a finite number of 0 or more, a missing unit).
bool parse_tolerance(const std::string& text, Tolerance* tolerance, std::string* error);

// One candidate of a query.
struct Candidate {
  uint32_t entry = 0;      // the index entry (CandidateIndex::sequence, proteins, mass)
  double mz = 0.0;         // its theoretical m/z at the query's charge
  double error_ppm = 0.0;  // (observed - theoretical) / theoretical x 1e6
};

class CandidateIndexData;

// The distinct peptides of a digest, each with its forms of at most max_mods of the
// chemistry's variable residue forms (Plan::variants with a letter), sorted by neutral
// monoisotopic mass. A peptide of several proteins is one entry listing them. Built once,
// queried many times.
class CandidateIndex {
 public:
  ~CandidateIndex();
  CandidateIndex(const CandidateIndex&) = delete;
  CandidateIndex& operator=(const CandidateIndex&) = delete;

  // The entries whose m/z at charge (1 or more) lies within tolerance of mz, in ascending
  // mass, into *out (replacing what it held).
  void query(double mz, int charge, const Tolerance& tolerance, std::vector<Candidate>* out) const;

  size_t size() const;
  double mass(uint32_t entry) const;
  // The modified sequence in bracket notation (PEPM[Oxidation]K), as read_peptide reads it
  // over the same chemistry; a CNBr lactone is the letter 'o'.
  std::string sequence(uint32_t entry) const;
  // The indexes (into the proteins indexed) of the proteins holding the peptide, ascending.
  std::vector<uint32_t> proteins(uint32_t entry) const;
  // The bytes the index holds (its arrays' capacity).
  size_t memory_bytes() const;
  // The sorted masses themselves, for a comparison with a plain search.
  const std::vector<double>& masses() const;

  explicit CandidateIndex(std::unique_ptr<CandidateIndexData> data);

 private:
  std::unique_ptr<CandidateIndexData> data_;
};

struct CandidateIndexResult {
  std::unique_ptr<CandidateIndex> index;  // null with error set
  std::string error;
  bool ok() const { return index != nullptr; }
};

// Digests the proteins and indexes the peptides with their forms of at most max_mods (0 or
// more) variable residue forms.
CandidateIndexResult build_candidate_index(const Chemistry& chemistry,
                                           const std::vector<Protein>& proteins,
                                           const DigestOptions& options, int max_mods);

}  // namespace ptx
