// The ambiguous letters of the sequences a command weighs, as pxchem warns about them.
#include "tools/letter_warnings.h"

#include <cctype>

#include "tools/selection_check.h"

namespace pxchem {

namespace {

bool upper(char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; }

}  // namespace

LetterWarnings::LetterWarnings() {
  // An upper-case letter that weighs as another upper-case one: B as D, Z as E, X as L. A
  // modified residue's lower-case letter names its own record's form and is left out.
  for (const PeptideLetter& letter : peptide_letters()) {
    const unsigned char s = static_cast<unsigned char>(letter.symbol);
    if (s < 128 && upper(letter.symbol) && upper(letter.source) &&
        letter.source != letter.symbol) {
      source_[s] = letter.source;
    }
  }
}

void LetterWarnings::look_at(const Peptide& peptide, const InputPlace& where) {
  look_at(peptide, where.name());
}

void LetterWarnings::look_at(const Peptide& peptide, const std::string& where) {
  for (size_t i = 0; i < peptide.residues.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(peptide.residues[i]);
    if (c >= 128 || source_[c] == '\0' || warned_[c]) continue;
    warned_[c] = true;
    warnings_.push_back(where + ": " + std::string(1, static_cast<char>(c)) + " at residue " +
                        std::to_string(i + 1) + " is an ambiguous letter, weighed as " +
                        std::string(1, source_[c]));
  }
}

void LetterWarnings::look_at(const char* text, size_t length, const InputPlace& where) {
  bool ambiguous = false;
  for (size_t i = 0; i < length && !ambiguous; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    ambiguous = c < 128 && source_[c] != '\0' && !warned_[c];
  }
  if (ambiguous && read_peptide(text, length, &peptide_).ok()) look_at(peptide_, where);
}

void LetterWarnings::print() const { print_warnings(warnings_); }

}  // namespace pxchem
