// Internal to the library: the one reading of the <elements> section. The element table's build
// ends the process on the first problem it reports; the configuration's findings take every
// problem of the section from the same reading.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/xml_document.h"

// What an isotope's attribute holds, read as one floating-point number.
enum class IsotopeNumber { kAbsent, kBlank, kInvalid, kRead };

// The attribute name of an isotope as one floating-point number, white space around it allowed;
// *value is set for kRead only, *text holds the value as written. errno is left as it was.
IsotopeNumber read_isotope_number(const CXmlAttributeMap& isotope, const wchar_t* name,
                                  double* value, std::string* text);

enum class ElementFault {
  kNoSymbol,
  kSymbolTwice,
  kNoIsotope,
  kIsotopeNoMass,
  kIsotopeBadMass,
  kIsotopeBadAbundance,
};

// One problem of the section, as the build's message words it.
struct ElementProblem {
  ElementFault fault = ElementFault::kNoSymbol;
  int element = 0;        // from 0
  int isotope = -1;       // from 0; -1 for the element itself
  std::string symbol;     // the element's symbol, "" when it has none
  std::string place;      // "Element 3 (C)", "Isotope 1 of element 2 (H)" (markup, escaped)
  std::string problem;    // "has no mass" (markup, escaped)
  std::string attribute;  // the attribute at fault, "" for none
};

using ElementProblemReport = std::function<void(const ElementProblem&)>;

// Every problem of the section, in the order the build meets them. Allocates through the
// calling thread's chemistry state (a value build's scope releases it).
std::vector<ElementProblem> element_section_problems(const CXmlElement& section);

// The build's message for a problem of section ("elements", "aminoAcids"): what
// reject_section ends the process with.
std::string section_message(const char* section, const std::string& place,
                            const std::string& problem);
