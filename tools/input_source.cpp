// The operands of a weighing command, or a whole input read into memory and cut into lines.
#include "tools/input_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/file_io.h"
#include "tools/error_text.h"
#include "tools/input_hints.h"
#include "tools/page_memory.h"
#include "tools/pxchem.h"

namespace pxchem {

namespace {

std::string input_name(const std::string& path) {
  return path == "-" ? std::string("standard input") : path;
}

[[noreturn]] void refuse_file(const std::string& path, int error) {
  throw InputError("cannot read " + input_name(path) + ": " + std::strerror(error));
}

[[noreturn]] void refuse_kind(const std::string& path, const char* kind) {
  throw InputError("cannot read " + input_name(path) + ": it is " + kind +
                   "; --file takes a file, a pipe or - for standard input");
}

// What a file of that mode is, when it is not one the tool reads (a regular file or a pipe
// whose lines end).
const char* refused_kind(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return nullptr;
}

// The number (from 1) of the line that starts at line_start in data.
size_t line_number(const char* data, size_t line_start) {
  size_t n = 1;
  const char* const end = data + line_start;
  for (const char* p = data;; ++p) {
    p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (p == nullptr) return n;
    ++n;
  }
}

[[noreturn]] void refuse_long_line(const std::string& path, size_t number) {
  throw InputError("cannot read " + input_name(path) + ": line " + std::to_string(number) +
                   " is longer than 1 MiB (" +
                   std::to_string(kMaxLineBytes) + " bytes)");
}

// The descriptor to read path from: standard input for "-", else the file opened. A directory
// or a device is refused before opening: opening a device may block or act.
int open_input(const std::string& path) {
  if (path == "-") return STDIN_FILENO;
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) refuse_file(path, errno);
  if (const char* kind = refused_kind(info.st_mode)) refuse_kind(path, kind);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) refuse_file(path, errno);
  return fd;
}

// The size to read at once from the opened input (0 when it is not a regular file), refusing
// what it turned out to be: a directory as standard input, or a file changed since its stat.
size_t opened_size(int fd, const std::string& path) {
  struct stat info;
  if (fstat(fd, &info) != 0) return 0;
  const char* kind = S_ISDIR(info.st_mode) ? "a directory" : nullptr;
  if (path != "-" && kind == nullptr) kind = refused_kind(info.st_mode);
  if (kind != nullptr) refuse_kind(path, kind);
  return S_ISREG(info.st_mode) && info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0;
}

// Reads the whole input into buffer. A line that grows past the limit ends the reading, so
// that an endless input without line ends (a terminal left open, /dev/zero as standard input)
// cannot fill the memory.
void read_input(int fd, const std::string& path, CReadBuffer* buffer) {
  size_t line_start = 0;  // where the line being read starts
  const auto line_within_bound = [&line_start](const CReadBuffer& read, size_t start) {
    const char* last = static_cast<const char*>(
        memrchr(read.data() + start, '\n', read.size() - start));
    if (last != nullptr) line_start = static_cast<size_t>(last - read.data()) + 1;
    // A "\r" before the line end is not part of the line.
    return read.size() - line_start <= kMaxLineBytes + 1;
  };
  switch (read_all(fd, opened_size(fd, path), SIZE_MAX, buffer, line_within_bound)) {
    case ReadOutcome::kComplete:
      return;
    case ReadOutcome::kFailed:
      refuse_file(path, errno);
    case ReadOutcome::kStopped:
      refuse_long_line(path, line_number(buffer->data(), line_start));
    case ReadOutcome::kOutOfMemory:
    case ReadOutcome::kTooLarge:  // no input is too large but for the memory
      throw std::bad_alloc();
  }
}

// Cuts the used bytes at data (NUL-terminated at data[used]) into lines, in place.
void cut_lines(char* data, size_t used, const std::string& path, std::vector<Line>* lines) {
  char* p = data;
  char* const end = p + used;
  // A UTF-8 byte-order mark, as editors on other systems write one, is not part of line 1.
  if (used >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;
  // Room for lines of 7 bytes and their line ends on average, so that the list is seldom
  // moved as it grows; pages are taken only as the list reaches them.
  lines->reserve(used / 8 + 1);
  advise_large_pages(lines->data(), lines->capacity() * sizeof(Line));
  while (p < end) {
    char* nl = static_cast<char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    char* stop = nl != nullptr ? nl : end;
    char* line_end = stop;
    if (line_end > p && line_end[-1] == '\r') --line_end;
    *line_end = '\0';
    if (static_cast<size_t>(line_end - p) > kMaxLineBytes) {
      refuse_long_line(path, lines->size() + 1);
    }
    lines->push_back(Line{p, static_cast<size_t>(line_end - p)});
    p = stop + 1;
  }
}

}  // namespace

InputSource::InputSource(const ParsedOptions& options, const char* command, InputKind kind)
    : kind_(kind) {
  const bool formulas = kind == InputKind::kFormulas;
  const std::string* file = options.value("--file");
  if (file != nullptr && !options.operands.empty()) {
    throw UsageError(std::string(command) + (formulas ? " takes formulas" : " takes sequences") +
                     " or --file, not both");
  }
  if (file == nullptr && options.operands.empty()) {
    throw UsageError(std::string(command) + (formulas ? " needs a formula" : " needs a sequence") +
                     " or --file");
  }
  if (file != nullptr) {
    read_file(*file);
    return;
  }
  for (const std::string& operand : options.operands) {
    items_.push_back(Line{const_cast<char*>(operand.c_str()), operand.size()});
  }
}

void InputSource::read_file(const std::string& path) {
  from_file_ = true;
  const int fd = open_input(path);
  const CFdGuard opened(fd != STDIN_FILENO ? fd : -1);  // standard input stays open
  CReadBuffer buffer(allocate_populated, std::free);
  read_input(fd, path, &buffer);
  const size_t used = buffer.size();
  file_.reset(buffer.release());
  file_.get()[used] = '\0';
  cut_lines(file_.get(), used, path, &items_);
}

std::string InputSource::where(size_t i) const {
  if (from_file_) return "line " + std::to_string(i + 1);
  if (kind_ == InputKind::kFormulas) return "formula " + std::to_string(i + 1);
  return "sequence '" + printable_text(items_[i].text, items_[i].length) + "'";
}

void InputSource::refuse(size_t i, const std::string& why) const {
  if (kind_ == InputKind::kSequences) throw InputError(where(i) + ": " + why);
  throw InputError(where(i) + ": '" + printable_text(items_[i].text, items_[i].length) +
                   "': " + why);
}

void InputSource::refuse(size_t i, const PeptideError& error) const {
  if (error.status == PeptideStatus::kEmptySequence) {
    throw InputError(where(i) + ": empty sequence");
  }
  // A letter that is no residue gets pxchem's hint (a lower-case one names a modified residue).
  const std::string hint = error.status == PeptideStatus::kUnknownResidue
                               ? residue_letter_hint(items_[i].text[error.offset])
                               : std::string();
  throw InputError(where(i) + ": position " + std::to_string(error.offset + 1) + ": " +
                   error.message + hint);
}

std::string InputPlace::name() const { return input->where(i); }

}  // namespace pxchem
