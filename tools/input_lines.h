// Input for the line-based subcommands: a whole file (or standard input) in memory, cut into
// NUL-terminated lines in place.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace pxchem {

struct Line {
  char* text;     // NUL-terminated in place; may hold NUL bytes of its own before length
  size_t length;  // bytes of the line, without its line end
};

// The longest line an input may hold, without its line end: 1 MiB.
constexpr size_t kMaxLineBytes = size_t{1} << 20;

class InputLines {
 public:
  // Reads path, or standard input for "-": a regular file or a pipe (standard input may also be
  // a terminal). A file that cannot be read is an InputError naming it and the system's
  // reason; so is a directory, a device given by name, and a line longer than kMaxLineBytes
  // (naming its number).
  explicit InputLines(const std::string& path);
  // Lines end at "\n" or "\r\n"; the last line needs no line end, and a final line end makes no
  // empty line.
  const std::vector<Line>& lines() const { return lines_; }

 private:
  struct Release {
    void operator()(char* p) const { std::free(p); }
  };
  // Not zero-filled: the file is read straight into it.
  std::unique_ptr<char, Release> data_;
  std::vector<Line> lines_;
};

}  // namespace pxchem
