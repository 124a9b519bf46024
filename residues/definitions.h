// Internal to the library: amino-acid definitions from aa elements and from modifications'
// sites, the CNBr residue, the two readers of modification elements, and the residue-list
// append the table build and the modification setup share.
#pragma once

#include <optional>
#include <string>

#include "platform/xml_document.h"
#include "residues/amino_acids.h"

// Reads element (an aa element, or a modification's site) into record: the formula (combined
// with extra when the record has one and extra is given, otherwise the element's formula
// attribute), AChain and BChain where the element gives them, and the four pK values
// (kNoPkValue where absent or empty). Symbol, id and variantCount are left alone. Replaced texts
// are released. An empty element raises ConfigDocumentError (E_POINTER). Returns 0.
int DefineAminoAcid(AminoAcid* record, const CXmlElement& element, const char* extra);
// DefineAminoAcid on aaTable[c]; a letter of 128 or more is a fatal error naming it.
int DefineAminoAcidSymbol(char c, const CXmlElement& element, const char* extra);
// True when the residue 'o' applies: the enzyme is exactly "CNBr" or the program exactly
// "qxfragment". Appends 'o' to the two NoBZ lists once per process and, with define, defines
// its record from the aa element with symbol 'o' when there is one.
bool AddCnbrResidue(bool define);
// True when the element (not empty) has an isotope attribute, whatever its value.
bool HasIsotopeAttribute(const CXmlElement& element);
// Fills siteResidues with the aa letters of the element's site children, '*' left out. More
// than 7 letters is a fatal error naming the modification.
void ReadSiteResidues(const CXmlElement& element);

// What makes an aa element of the section (index from 0) unusable, as the table build's
// message words it (place and problem as markup, escaped): no symbol, or a symbol whose first
// character is not 7-bit. None for a usable element; an empty element raises
// ConfigDocumentError (E_POINTER). The table build ends the process on it.
struct ResidueProblem {
  int index = 0;
  std::string symbol;      // as written, "" without one
  bool not_7_bit = false;  // the symbol's first character is not 7-bit (else: no symbol)
  std::string place;       // "Amino acid 3 (X)"
  std::string problem;     // "has no symbol"
};
std::optional<ResidueProblem> residue_element_problem(int index, const CXmlElement& element);

// Appends letter to a residue list block; a list that would pass its 31 letters ends the
// process with a fatal message naming the list and the letter.
void append_residue_letter(char* list, const char* list_name, char letter);
