// The amino-acid table's process-wide data, the residue-list append and the letter guard.
#include "residues/amino_acids.h"

#include <cstring>

#include "chemistry/state.h"
#include "common/fatal_error.h"
#include "residues/definitions.h"
#include "residues/residue_letters.h"

using chemistry_state::st;

AminoAcid* aaTable = nullptr;
CXmlElement aminoAcidsElement;

char* aaSymbols = nullptr;
char* aaSymbolSources = nullptr;
char* aaSymbolsNoBZ = nullptr;
char* aaSymbolSourcesNoBZ = nullptr;
char* aaSymbolsNoIKX = nullptr;

double aaMass[kAminoAcidCount];
double aaPkCterm[kAminoAcidCount];
double aaPkNterm[kAminoAcidCount];
double aaPkAside[kAminoAcidCount];
double aaPkBside[kAminoAcidCount];

// A const at namespace scope is local to its file by default; the extern declaration in the
// included header is what lets other files link to it.
const char cnbrResidue = 'o';

char siteResidues[kSiteResiduesSize];

// The bound is the constant kResidueListSize, so list must be a terminated block of that size; the
// shorter siteResidues does not qualify. Duplicates are not checked.
void append_residue_letter(char* list, const char* list_name, char letter) {
  const size_t length = std::strlen(list);
  // With 30 letters, 31 < 32 and the new terminator takes byte 31, the last; with 31 letters the
  // list is full.
  if (length + 1 >= static_cast<size_t>(kResidueListSize)) {
    const char text[2] = {letter, '\0'};
    fatal_error(format_prefixed_error(
        "The residue list %s is full (%d letters): the residue '%s' cannot "
        "be added.\n",
        list_name, kResidueListSize - 1, escape_for_message(text).c_str()));
  }
  list[length] = letter;
  list[length + 1] = '\0';
}

void reject_residue_letter(char letter) {
  // The cast below keeps the code positive where char is signed: byte 0xE9 prints as 233, not -23.
  const char text[2] = {letter, '\0'};
  fatal_error(format_prefixed_error(
      "The residue letter '%s' (character code %d) is not a 7-bit character: "
      "the amino-acid table holds the letters 0 to 127 only.\n",
      escape_for_message(text).c_str(), static_cast<unsigned char>(letter)));
}
