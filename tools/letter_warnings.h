// What pxchem says about the letters of the sequences it weighs: a letter that stands for
// several residues (B, Z, X) weighs as the one residue whose record it takes (the library's
// peptide_letters), which the answer does not show.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "peptide/peptide.h"
#include "tools/input_source.h"

namespace pxchem {

// Collects one warning per ambiguous letter, naming the first sequence it stands in. The
// residue table must be built (the selection loaded) before it is made.
class LetterWarnings {
 public:
  LetterWarnings();
  // Takes the ambiguous letters of peptide, read from the sequence where names
  // ("sequence 'PEPBK'", "line 3").
  void look_at(const Peptide& peptide, const InputPlace& where);
  // The same, the sequence named by where as it stands ("pairs.txt line 3").
  void look_at(const Peptide& peptide, const std::string& where);
  // Reads the sequence for its letters, unless none of its bytes is an ambiguous letter.
  void look_at(const char* text, size_t length, const InputPlace& where);
  void print() const;

 private:
  char source_[128] = {};  // the letter an ambiguous letter weighs as, '\0' for the others
  bool warned_[128] = {};
  std::vector<std::string> warnings_;
  Peptide peptide_;
};

}  // namespace pxchem
