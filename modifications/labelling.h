// Internal to the modifications: metabolic labelling, applied by a fixed modification with
// isotope and element, and the formulas of the other modifications read under it.
#pragma once

#include <string>

#include "platform/xml_document.h"

// Applies the labelling definition of the fixed modification name: checks its element and
// isotope, exchanges the two element-table entries and recomputes the residue masses. The
// definition names the labelling in later messages. An element or isotope that is absent,
// empty, longer than 3 characters or not a symbol of the element table ends the process with a
// message naming the modification and the attribute.
void ApplyLabelling(const wchar_t* name, const CXmlAttributeMap& attributes);

// The name of the labelling definition applied, "" when none was.
const std::string& labelling_name();

// The formula that a modification's site adds, as the labelling in force reads it:
// LabelFormula(formula, useAsWritten), null when formula is null and no labelling is in force.
// Under metabolic labelling a formula that names the label isotope itself cannot be relabelled
// by rewriting symbols: unless used as written it ends the process with a message naming the
// modification, the labelling definition and the isotope.
const char* labelled_site_formula(const wchar_t* name, const char* formula, bool useAsWritten);

// Whether formula text names symbol as a whole element symbol (a run of ASCII letters).
bool formula_names_symbol(const char* formula, const char* symbol);
