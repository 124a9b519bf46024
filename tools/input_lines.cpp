// Reading a whole input and cutting it into lines.
#include "tools/input_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "tools/pxchem.h"

namespace pxchem {

namespace {

[[noreturn]] void refuse(const std::string& path, int error) {
  throw InputError("cannot read " + (path == "-" ? std::string("standard input") : path) + ": " +
                   std::strerror(error));
}

}  // namespace

InputLines::InputLines(const std::string& path) {
  int fd = STDIN_FILENO;
  if (path != "-") {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) refuse(path, errno);
  }
  struct stat info;
  size_t size = 0;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    size = static_cast<size_t>(info.st_size);
  }
  size_t capacity = size + 1 + (1 << 16);
  data_.reset(static_cast<char*>(std::malloc(capacity)));
  if (!data_) throw std::bad_alloc();
  size_t used = 0;
  for (;;) {
    if (capacity - used < (1 << 16)) {
      char* grown = static_cast<char*>(std::realloc(data_.get(), capacity * 2));
      if (grown == nullptr) throw std::bad_alloc();
      data_.release();
      data_.reset(grown);
      capacity *= 2;
    }
    const ssize_t n = ::read(fd, data_.get() + used, capacity - used - 1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      if (fd != STDIN_FILENO) ::close(fd);
      refuse(path, error);
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  if (fd != STDIN_FILENO) ::close(fd);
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
    lines_.push_back(Line{p, static_cast<size_t>(line_end - p)});
    p = stop + 1;
  }
}

}  // namespace pxchem
