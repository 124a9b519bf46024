// The items a weighing command reads, formulas or sequences: its operands or the lines of
// --file (a file, or standard input for "-"), each with the name a message gives it.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "peptide/peptide.h"
#include "tools/options.h"

namespace pxchem {

struct Line {
  char* text;     // NUL-terminated in place; may hold NUL bytes of its own before length
  size_t length;  // bytes of the line, without its line end
};

// The longest line an input may hold, without its line end: 1 MiB.
constexpr size_t kMaxLineBytes = size_t{1} << 20;

// What the items are: they name the operands in usage errors and in messages.
enum class InputKind { kFormulas, kSequences };

class InputSource;

// Item i of an input, named only when a message needs its name ("line 3", "sequence 'X'"):
// building the name for every item of a large file would cost more than weighing it.
struct InputPlace {
  const InputSource* input;
  size_t i;
  std::string name() const;
};

class InputSource {
 public:
  // Takes the operands, or reads --file; both, or neither, is a UsageError naming command
  // ("mass takes formulas or --file, not both", "peptide needs a sequence or --file").
  //
  // A file is read whole: a regular file or a pipe (standard input may also be a terminal). A
  // file that cannot be read is an InputError naming it and the system's reason; so is a
  // directory, a device given by name, and a line longer than kMaxLineBytes (naming its
  // number). Lines end at "\n" or "\r\n"; the last line needs no line end, a final line end
  // makes no empty line, and a UTF-8 byte-order mark is not part of line 1.
  InputSource(const ParsedOptions& options, const char* command, InputKind kind);

  const std::vector<Line>& items() const { return items_; }
  bool from_file() const { return from_file_; }

  // Item i as a message names it: "line N", "formula N" or "sequence 'TEXT'".
  std::string where(size_t i) const;
  // Ends the command with an InputError for item i: a formula's "formula N: 'TEXT': why" (or
  // "line N: 'TEXT': why"), a sequence's "sequence 'TEXT': why" (or "line N: why").
  [[noreturn]] void refuse(size_t i, const std::string& why) const;
  // Ends the command with an InputError for sequence i: where(i), the position (from 1) and
  // the library's message; an empty sequence has no position.
  [[noreturn]] void refuse(size_t i, const PeptideError& error) const;

 private:
  struct Release {
    void operator()(char* p) const { std::free(p); }
  };
  void read_file(const std::string& path);

  InputKind kind_;
  bool from_file_ = false;
  // The file's bytes, cut into lines in place; not zero-filled: the file is read straight in.
  std::unique_ptr<char, Release> file_;
  std::vector<Line> items_;
};

}  // namespace pxchem
