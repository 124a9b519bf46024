// Modifications: fixed and variable modifications read from the configuration's
// <modifications> section, metabolic and SILAC labelling, and the setup that applies a caller's
// selection once per process (called by load_configuration's build sequence). This header holds
// what the setup leaves for programs to read; the setup and its steps are the library's own
// (modifications/modification_setup.h).
//
// A definition is a <mod> element: id, formula, type ("cyclic"), useMetabolicIsotope,
// DEQType ("SILAC"), isotope and element (labelling), with <site> children carrying aa, term
// ('n'/'c', and '^'/'$' for variable use), formula, ref, AChain, BChain and the pK values.
#pragma once

#include "common/text_conversion.h"  // narrow_text, narrow_name, widen_name, for its callers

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

