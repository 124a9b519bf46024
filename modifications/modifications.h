// Modifications: fixed and variable modifications read from the configuration's
// <modifications> section, metabolic and SILAC labelling, and the setup that applies a caller's
// selection once per process (called by load_configuration's build sequence).
//
// A definition is a <mod> element: id, formula, type ("cyclic"), useMetabolicIsotope,
// DEQType ("SILAC"), isotope and element (labelling), with <site> children carrying aa, term
// ('n'/'c', and '^'/'$' for variable use), formula, ref, AChain, BChain and the pK values.
#pragma once

#include <string>

#include "common/text_conversion.h"  // narrow_text, narrow_name, widen_name, for its callers
#include "platform/xml_document.h"

// Bytes of the labelling texts and of the setup's new residue symbols, terminator included.
constexpr int kLabelSymbolSize = 4;
constexpr int kLabelledFormulaSize = 128;
constexpr int kNewSymbolsSize = 32;

// Labelling state: cleared at process start, set by the setup, never cleared again.
extern bool silacLabelling;       // a SILAC labelling modification has been applied
extern bool metabolicLabelling;   // LabelFormula rewrites formulas
extern char labelElement[kLabelSymbolSize];   // the labelled element's symbol
extern char labelIsotope[kLabelSymbolSize];   // the label isotope's symbol
extern char labelledFormula[kLabelledFormulaSize];  // LabelFormula's last result

// The setup's arguments as passed (the caller's arrays) and the sum of the counts returned by
// DefineVariableModification.
extern const char* const* fixedModNames;
extern int fixedModCount;
extern const char* const* variableModNames;
extern int variableModCount;
extern int residueVariantTotal;

// Masses of the N- and C-terminal groups carrying a variable terminal modification; 0 until set.
extern double variableNTermMass;
extern double variableCTermMass;

// The <mod> child of modificationsElement whose id equals name exactly, or an empty handle.
// The name is compared as a literal value. An empty modificationsElement raises
// ConfigDocumentError (E_POINTER).
CXmlElement SelectModification(const wchar_t* name);
// Ends the process with the undefined fixed-modification message naming name (HTML-escaped).
[[noreturn]] void ReportUndefinedModification(const wchar_t* name);
// Applies one fixed modification: residues, terminal groups, the cysteine name, labelling.
// An empty definition is looked up by name (an undefined name is reported). Returns 0.
int ApplyFixedModification(const wchar_t* name, const CXmlElement& definition);
// formula itself when metabolic labelling is off or useAsWritten; otherwise a copy in
// labelledFormula with every labelElement replaced by labelIsotope (plain text, from the left).
const char* LabelFormula(const char* formula, bool useAsWritten);
// Defines the modified residues of one variable modification and the variable terminal masses;
// appends each new symbol to newSymbols (kNewSymbolsSize bytes). Returns the number of sites
// that took the residue path.
int DefineVariableModification(const wchar_t* name, const CXmlElement& definition,
                               char* newSymbols);
// The setup: the labelling modification first, the other fixed ones in list order, then the
// variable ones when the program and search mode let them take part. Returns 0.
int InitializeModifications(const char* const* fixedNames, int fixedCount,
                            const char* const* variableNames, int variableCount);
