// Reading a whole input and cutting it into lines.
#include "tools/input_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/file_io.h"
#include "tools/pxchem.h"

namespace pxchem {

namespace {

std::string input_name(const std::string& path) {
  return path == "-" ? std::string("standard input") : path;
}

[[noreturn]] void refuse(const std::string& path, int error) {
  throw InputError("cannot read " + input_name(path) + ": " + std::strerror(error));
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

}  // namespace

InputLines::InputLines(const std::string& path) {
  int fd = STDIN_FILENO;
  struct stat info;
  if (path != "-") {
    // Refused before opening: opening a device may block or act.
    if (::stat(path.c_str(), &info) != 0) refuse(path, errno);
    if (const char* kind = refused_kind(info.st_mode)) {
      throw InputError("cannot read " + path + ": it is " + kind +
                       "; --file takes a file, a pipe or - for standard input");
    }
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) refuse(path, errno);
  }
  const CFdGuard opened(fd != STDIN_FILENO ? fd : -1);  // standard input stays open
  size_t size = 0;
  if (fstat(fd, &info) == 0) {
    const char* kind = S_ISDIR(info.st_mode) ? "a directory" : nullptr;
    if (path != "-" && kind == nullptr) kind = refused_kind(info.st_mode);
    if (kind != nullptr) {
      throw InputError("cannot read " + input_name(path) + ": it is " + kind +
                       "; --file takes a file, a pipe or - for standard input");
    }
    if (S_ISREG(info.st_mode) && info.st_size > 0) size = static_cast<size_t>(info.st_size);
  }
  // Where the line being read starts: a line that grows past the limit ends the reading, so
  // that an endless input without line ends (a terminal left open, /dev/zero as standard
  // input) cannot fill the memory.
  size_t line_start = 0;
  const auto line_within_bound = [&line_start](const CReadBuffer& read, size_t start) {
    const char* last = static_cast<const char*>(
        memrchr(read.data() + start, '\n', read.size() - start));
    if (last != nullptr) line_start = static_cast<size_t>(last - read.data()) + 1;
    // A "\r" before the line end is not part of the line.
    return read.size() - line_start <= kMaxLineBytes + 1;
  };
  CReadBuffer buffer;
  switch (read_all(fd, size, SIZE_MAX, &buffer, line_within_bound)) {
    case ReadOutcome::kComplete:
      break;
    case ReadOutcome::kFailed:
      refuse(path, errno);
    case ReadOutcome::kStopped:
      refuse_long_line(path, line_number(buffer.data(), line_start));
    case ReadOutcome::kOutOfMemory:
    case ReadOutcome::kTooLarge:  // no input is too large but for the memory
      throw std::bad_alloc();
  }
  const size_t used = buffer.size();
  data_.reset(buffer.release());
  data_.get()[used] = '\0';

  char* p = data_.get();
  char* const end = p + used;
  // A UTF-8 byte-order mark, as editors on other systems write one, is not part of line 1.
  if (used >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;
  lines_.reserve(used / 16 + 1);
  while (p < end) {
    char* nl = static_cast<char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    char* stop = nl != nullptr ? nl : end;
    char* line_end = stop;
    if (line_end > p && line_end[-1] == '\r') --line_end;
    *line_end = '\0';
    if (static_cast<size_t>(line_end - p) > kMaxLineBytes) {
      refuse_long_line(path, lines_.size() + 1);
    }
    lines_.push_back(Line{p, static_cast<size_t>(line_end - p)});
    p = stop + 1;
  }
}

}  // namespace pxchem
