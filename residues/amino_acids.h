// The amino-acid table: residue records indexed by letter, the five residue lists and the
// five per-letter arrays, all process-wide and built once from the configuration's
// <aminoAcids> section. Every lookup by letter is a direct index; the arrays hold every mass and
// pK value precomputed.
//
// Residue letters are 7-bit codes. A letter of 128 or more from the configuration or from a
// caller never indexes the table or the arrays: it ends the process with a fatal message.
#pragma once

#include "platform/xml_document.h"

// The pK value of a residue that has no such group.
constexpr double kNoPkValue = -98.0;

// Records in aaTable and entries in each per-letter array: one per 7-bit character code.
constexpr int kAminoAcidCount = 128;
// Bytes of each residue list block: at most 31 letters and the terminator.
constexpr int kResidueListSize = 32;
// Bytes of siteResidues: at most 7 letters and the terminator.
constexpr int kSiteResiduesSize = 8;

// One residue. A record that was never defined is all zero.
struct AminoAcid {
  char* id;           // the aa element's id; null without one; "UserAA" for the user residue
  char symbol;        // the residue letter (the record's index), NUL when never defined
  char* formula;      // elemental composition (formula text), null when none
  char* AChain;       // null when never given
  char* BChain;       // null when never given
  int variantCount;   // modified residues derived from this one by variable modifications
  double pkCterm;     // kNoPkValue when the residue has no such value
  double pkNterm;
  double pkAside;
  double pkBside;
};

// 128 records indexed by character code; null until InitAminoAcids. Tag "Function: InitAminoAcids".
extern AminoAcid* aaTable;
// The configuration's first <aminoAcids> element; empty until InitAminoAcids.
extern CXmlElement aminoAcidsElement;

// The residue lists: 32-byte blocks (tag "CChemConfig") holding NUL-terminated letter strings,
// null until InitAminoAcids. Each pair is parallel: the source letter at position i names the
// record that supplies the mass and pK values of the letter at position i (B is D, X is L,
// Z is E).
extern char* aaSymbols;            // "ABCDEFGHIKLMNPQRSTVWXYZ", then 'u', then modified residues
extern char* aaSymbolSources;      // "ADCDEFGHIKLMNPQRSTVWLYE", ...
extern char* aaSymbolsNoBZ;        // "ACDEFGHIKLMNPQRSTVWXY", then 'o' for CNBr, 'u', modified
extern char* aaSymbolSourcesNoBZ;  // "ACDEFGHIKLMNPQRSTVWLY", ...
extern char* aaSymbolsNoIKX;       // "ACDEFGHLMNPQRSTVWY", then 'u' only

// The letters the table build weighs: the source letters of the base aaSymbols list, each once.
// A residue among them without a usable formula stops the build; the others are weighed only
// when a list holds them.
inline constexpr char kWeighedResidueLetters[] = "ACDEFGHIKLMNPQRSTVWY";

// The per-letter arrays, written for the letters of aaSymbols only (zero elsewhere).
extern double aaMass[kAminoAcidCount];     // average mass of the source letter's formula
extern double aaPkCterm[kAminoAcidCount];
extern double aaPkNterm[kAminoAcidCount];
extern double aaPkAside[kAminoAcidCount];
extern double aaPkBside[kAminoAcidCount];

// The residue letter added for the enzyme "CNBr" and the program "qxfragment".
extern const char cnbrResidue;

// The residue letters of the last ReadSiteResidues call, NUL-terminated.
extern char siteResidues[kSiteResiduesSize];

// ---- The table build and its accessors -------------------------------------------------------

// Builds the residue lists and aaTable from the loaded configuration document, adds the user
// residue 'u' when get_user_aa() is not empty, and fills the per-letter arrays. Returns 0; a
// document without <aminoAcids> raises ConfigDocumentError (E_POINTER).
int InitAminoAcids();
// Runs InitAminoAcids when config_loaded is clear; stores aaTable in *table. Returns 0.
int GetAminoAcidTable(AminoAcid** table);
// Makes the accessors' table reference valid, once per process.
void ensure_aa_table();
// The formula of residue c, never null; a residue without one ends the process with a fatal
// message naming the letter.
const char* get_aa_composition(char c);
// The four pK values of residue c (kNoPkValue four times for the user residue 'u'). Returns 0.
int get_aa_pk_values(char c, double* pkCterm, double* pkNterm, double* pkAside,
                     double* pkBside);
// Recomputes aaMass and the four pK arrays for every letter of aaSymbols from its source letter.
void UpdateAminoAcidValues();
// Recomputes aaMass only. Returns 0.
int UpdateAminoAcidMasses();
