// The sequences a peptide subcommand weighs: its operands or the lines of --file, and how a
// refused one is reported.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "peptide/peptide.h"
#include "tools/input_lines.h"
#include "tools/options.h"

namespace pxchem {

class PeptideInput {
 public:
  // Takes the operands, or reads --file (an InputError when it cannot be read); both, or
  // neither, is a UsageError naming command.
  PeptideInput(const ParsedOptions& options, const char* command);
  const std::vector<Line>& sequences() const { return sequences_; }
  // Sequence i as a message names it: "line N" or "sequence 'TEXT'".
  std::string where(size_t i) const;
  // Ends the command with an InputError for sequence i: "line N" or "sequence 'TEXT'", the
  // position (from 1) and the library's message; an empty sequence has no position.
  [[noreturn]] void refuse(size_t i, const PeptideError& error) const;

 private:
  bool from_file_ = false;
  std::unique_ptr<InputLines> file_;
  std::vector<Line> sequences_;
};

// A sequence as one field of tab-separated output: a tab, line end or backslash escaped.
std::string tsv_field(const char* text, size_t length);

}  // namespace pxchem
