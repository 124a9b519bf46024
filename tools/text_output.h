// The tool's standard output: one large buffer written straight to the file descriptor, and the
// number and JSON texts the subcommands print.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pxchem {

// Room that one fixed-point double needs: a sign, 309 integer digits, the point, 10 decimals.
constexpr size_t kMaxFixedText = 352;

// Writes v as printf's "%.10f" does (exactly: the same digits, "-0.0000000000", "inf", "nan")
// at out, which has room for kMaxFixedText characters; returns the end (no terminator).
char* put_fixed10(char* out, double v);
std::string fixed10(double v);

// Writes v as printf's "%.10e" does (exactly, "1.2345678900e-06", "inf", "nan") at out, which
// has room for kMaxScientificText characters; returns the end (no terminator).
constexpr size_t kMaxScientificText = 24;
char* put_scientific10(char* out, double v);

// A JSON number: the shortest text that reads back as v; null for NaN and infinities.
std::string json_number(double v);
// A field of the text output: text with a backslash, tab, line feed and carriage return
// written as \\ \t \n \r and other control bytes as \xNN, so that it never breaks a line or a column;
// "-" for a null text.
std::string text_field(const char* text);
// An input text (a sequence, a formula) as one field of tab-separated output: a tab, line end
// or backslash escaped, every other byte as it is.
std::string tsv_field(const char* text, size_t length);
// A JSON string of text (bytes outside printable ASCII as \u00XX); null for a null text.
std::string json_string(const char* text);

// Standard output, buffered by the tool itself. A write that fails ends the tool with a message
// (exit 1); everything is written by flush() or on destruction.
class Output {
 public:
  Output();
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void write(const char* text, size_t length);
  void write(const std::string& text) { write(text.data(), text.size()); }
  void write(const char* text);
  // One "%.10f" number and a line end.
  void fixed10_line(double v) {
    if (capacity_ - used_ < kMaxFixedText + 1) drain();
    char* end = put_fixed10(buffer_.data() + used_, v);
    *end++ = '\n';
    used_ = static_cast<size_t>(end - buffer_.data());
  }
  // Room for n bytes at the end of the buffer, n at most capacity(): the caller writes there
  // and hands the end of what it wrote to commit (a row built in place, no copy).
  char* room(size_t n) {
    if (capacity_ - used_ < n) drain();
    return buffer_.data() + used_;
  }
  void commit(const char* end) { used_ = static_cast<size_t>(end - buffer_.data()); }
  size_t capacity() const { return capacity_; }
  void flush();

 private:
  // Writes the buffer out; more_to_come when it is drained for room, so that the output is
  // larger than the buffer.
  void drain(bool more_to_come = true);
  std::vector<char> buffer_;
  size_t capacity_;
  bool pipe_widened_ = false;
  size_t used_ = 0;
};

}  // namespace pxchem
