// Whole-file reads and writes over POSIX descriptors.
#include "platform/file_io.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The least room a read is given: a pipe's buffer, so that reading a pipe takes one call per
// pipe-full, and a file that grows while it is read does not grow the buffer byte by byte.
constexpr size_t kReadRoom = size_t{1} << 16;

}  // namespace

CFdGuard::~CFdGuard() {
  if (fd_ < 0) return;
  const int error = errno;
  ::close(fd_);
  errno = error;
}

CReadBuffer::CReadBuffer() : CReadBuffer(std::malloc, std::free) {}

CReadBuffer::CReadBuffer(Allocate allocate, Deallocate deallocate)
    : allocate_(allocate), deallocate_(deallocate) {}

CReadBuffer::~CReadBuffer() {
  if (data_ != nullptr) deallocate_(data_);
}

bool CReadBuffer::reserve(size_t capacity) {
  if (capacity <= capacity_) return true;
  char* grown = static_cast<char*>(allocate_(capacity));
  if (grown == nullptr) return false;
  if (size_ > 0) std::memcpy(grown, data_, size_);
  if (data_ != nullptr) deallocate_(data_);
  data_ = grown;
  capacity_ = capacity;
  return true;
}

char* CReadBuffer::release() {
  char* data = data_;
  data_ = nullptr;
  size_ = capacity_ = 0;
  return data;
}

ReadOutcome read_all(int fd, size_t expected, size_t limit, CReadBuffer* buffer,
                     const ReadWatch& watch) {
  // The buffer holds at most limit + 1 bytes of data (one more shows the input too large) and
  // one byte of room after them; the bound keeps the sums below from overflowing.
  limit = std::min(limit, SIZE_MAX / 4);
  const size_t most = limit + 2;
  const size_t first = buffer->size() + std::min(expected, limit + 1) + 1 + kReadRoom;
  if (!buffer->reserve(std::min(first, most))) return ReadOutcome::kOutOfMemory;
  for (;;) {
    const size_t used = buffer->size();
    if (buffer->capacity() - used - 1 < kReadRoom && buffer->capacity() < most) {
      const size_t grown = std::max(buffer->capacity() * 2, used + 1 + kReadRoom);
      if (!buffer->reserve(std::min(grown, most))) return ReadOutcome::kOutOfMemory;
    }
    const ssize_t n = ::read(fd, buffer->data() + used, buffer->capacity() - used - 1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      buffer->set_size(0);
      return ReadOutcome::kFailed;
    }
    if (n == 0) return ReadOutcome::kComplete;
    buffer->set_size(used + static_cast<size_t>(n));
    if (buffer->size() > limit) return ReadOutcome::kTooLarge;
    if (watch && !watch(*buffer, used)) return ReadOutcome::kStopped;
  }
}

bool write_all(int fd, const char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}
