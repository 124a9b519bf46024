// What pxchem says about a modification selection: the library's own word on it. The plan of the
// selection (ptx::plan_selection) holds the refusals and the notes of what applying it does;
// pxchem refuses the first refusal before the library applies anything and prints the notes as
// warnings. It holds no rule of its own about what a selection does.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "chemistry/chemistry.h"
#include "peptide/peptide.h"
#include "tools/input_source.h"
#include "tools/pxchem.h"

namespace pxchem {

// The selection as the library takes it; the settings pxchem does not set keep their defaults.
ptx::Selection library_selection(const Selection& selection);

// The plan of the selection over the configuration the library will load (read with
// ptx::read_configuration). Throws InputError with the first refusal's message. A file the
// library cannot read is left to the library's load to report: then only the refusals that need
// no configuration are given, and the plan returned holds nothing else.
ptx::Plan check_selection(const Selection& selection);

// The messages of the plan's notes, in its order: each the text of one warning.
std::vector<std::string> plan_warnings(const ptx::Plan& plan);

// Each warning as one line "pxchem: warning: TEXT" on standard error, flushed; under --strict
// (set_strict_warnings) as "pxchem: --strict: TEXT", a refusal.
void print_warnings(const std::vector<std::string>& warnings);

// --strict: every warning the command prints is a refusal. Set before the command loads.
void set_strict_warnings(bool strict);
// Under --strict, once a warning was printed: an InputError saying that nothing is printed. The
// commands that print warnings call it after their last one, before any output.
void refuse_strict_warnings();

// The notes of the named brackets in the sequences a command weighs (ptx's peptide_notes), each
// bracketed residue's first only, named after the sequence it is in.
class BracketWarnings {
 public:
  explicit BracketWarnings(const ptx::Plan& plan) : plan_(plan) {}
  // Takes the notes of peptide, read from the sequence where names ("sequence 'PEPK[GG]'",
  // "line 3").
  void look_at(const Peptide& peptide, const InputPlace& where);
  // The same, the sequence named by where as it stands ("pairs.txt line 3").
  void look_at(const Peptide& peptide, const std::string& where);
  // Reads the sequence for its notes, unless it has no bracket.
  void look_at(const char* text, size_t length, const InputPlace& where);
  // The notes, then the configuration's findings on the definitions the brackets name that
  // the selection does not (those were checked with it), as a selection's are printed.
  void print() const;

 private:
  const ptx::Plan& plan_;
  std::vector<std::string> residues_;  // the bracketed residues noted already
  std::vector<std::string> names_;     // the definitions the brackets name, each once
  std::vector<std::string> warnings_;
  Peptide peptide_;
};

}  // namespace pxchem
