// Internal to the library: the modification setup, which load_configuration's build sequence
// runs, and its steps, which the definitions of modifications/ and peptide/ share.
#pragma once

#include <string>

#include "modifications/modifications.h"
#include "platform/xml_document.h"

// The <mod> child of modificationsElement whose id equals name exactly, or an empty handle.
// The name is compared as a literal value. An empty modificationsElement raises
// ConfigDocumentError (E_POINTER).
CXmlElement SelectModification(const wchar_t* name);
// Ends the process with the undefined fixed-modification message naming name (HTML-escaped).
[[noreturn]] void ReportUndefinedModification(const wchar_t* name);
// Applies one fixed modification: residues, terminal groups, the cysteine name, labelling.
// An empty definition is looked up by name (an undefined name is reported). Returns 0. A
// labelling with a bad element or isotope, and under labelling a formula that names the label
// isotope without useMetabolicIsotope, end the process with a message naming the modification.
int ApplyFixedModification(const wchar_t* name, const CXmlElement& definition);
// formula itself when metabolic labelling is off or useAsWritten; otherwise a copy in
// labelledFormula with every symbol equal to labelElement replaced by labelIsotope (whole
// symbols only: with N labelled, Na and Nx stay as they are). A result of more than 127
// characters ends the process with a fatal message.
const char* LabelFormula(const char* formula, bool useAsWritten);
// The text LabelFormula gives for formula, without its length limit (a null formula is empty
// text): for callers that refuse a result too long before asking LabelFormula for it.
std::string labelled_text(const char* formula, bool useAsWritten);
// True when metabolic labelling is in force, the formula is not used as written and it names
// labelIsotope as a whole symbol: rewriting symbols cannot relabel such a formula soundly.
bool names_label_isotope(const char* formula, bool useAsWritten);
// Whether the modified forms of residue (a variable modification's variant, a named bracket in a
// sequence) start from its current formula, its fixed changes and label included: the residues
// of the SILAC definition applied last. Every other residue's forms start from its formula as
// configured.
bool forms_keep_fixed_changes(char residue);
// Defines the modified residues of one variable modification and the variable terminal masses;
// appends each new symbol to newSymbols (kNewSymbolsSize bytes). Returns the number of sites
// that took the residue path. A ref to an undefined definition or to one without sites, a
// modified residue past the room of the residue lists, and a formula naming the label isotope
// (as for fixed ones) end the process with a message naming the modification.
int DefineVariableModification(const wchar_t* name, const CXmlElement& definition,
                               char* newSymbols);
// Whether variable modifications take part, by the running program and the search mode (compared
// exactly): without a program in mode variable or homology, for qxprobe in any mode but
// identity, for any other program always.
bool variable_modifications_take_part();
// The setup: the labelling modification first, the other fixed ones in list order, then the
// variable ones when the program and search mode let them take part. Returns 0.
int InitializeModifications(const char* const* fixedNames, int fixedCount,
                            const char* const* variableNames, int variableCount);
