// Internal to the amino-acid table and the modifications: the 7-bit residue letter guard and
// the list of texts the table replaced but never releases.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class CXmlAttributeMap;

// Ends the process with a fatal message naming a letter outside the table's 128 codes.
[[noreturn]] void reject_residue_letter(char letter);

// The record index of letter: its character code, 0 to 127. A letter of 128 or more is
// refused through reject_residue_letter; it never indexes a table.
inline int residue_index(char letter) {
  const int code = static_cast<unsigned char>(letter);
  if (code >= 128) reject_residue_letter(letter);
  return code;
}

// Keeps a text that a record no longer points to reachable for the rest of the process: the
// library releases nothing that a caller may still hold (ids, the user residue's old formula).
void keep_replaced_text(void* text);

// Tells the definitions which text is the user residue's setting, given to its record by the
// table build: no definition releases it.
void note_user_residue_text(const char* text);

struct AminoAcid;

// Replaces the record's formula with an owned copy of text (null for none) under tag. The old
// formula is released, except the user residue's, which is the setting's own text.
void replace_record_formula(AminoAcid* record, const char* text, const char* tag);

// Ends the process with the message for a residue that has no elemental composition.
[[noreturn]] void report_missing_composition(char letter);

// The residue letter an attribute value names: its first character, NUL for an empty value.
// Returns false, leaving letter as it was, when that character is not 7-bit: its low 8 bits
// alone would alias another letter (U+0141 would read as 'A').
inline bool residue_letter_of(const std::wstring& value, char* letter) {
  if (value.empty()) {
    *letter = '\0';
    return true;
  }
  if (static_cast<uint32_t>(value[0]) >= 128u) return false;
  *letter = static_cast<char>(value[0]);
  return true;
}

// Reads a residue-letter attribute (a site's aa) as getCharAttribute does, NUL for an empty
// value, and returns whether it is present. A value whose first character is not 7-bit (see
// residue_letter_of) is handed to reject, which must not return.
bool read_residue_letter(const CXmlAttributeMap& attributes, const wchar_t* name, char* letter,
                         const std::function<void(const std::wstring& value)>& reject);
