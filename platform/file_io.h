// Whole-file reads and writes through file descriptors, for the library's document loading and
// for pxchem's input and output.
//
// What the callers need of the host:
// - a descriptor that is closed exactly once, on every path out of the code that opened it,
//   without the close changing errno (the caller's message reports the failure before it);
// - a read of a descriptor to its end into memory that grows as the data comes (a regular file
//   may grow while it is read; a pipe has no size), bounded, with the host's error code when a
//   read fails;
// - a write of a whole buffer, however many calls it takes.
// An interrupted call (EINTR) is repeated, never reported.
#pragma once

#include <cstddef>
#include <functional>

// Owns a file descriptor and closes it when it goes, leaving errno as it was. A negative
// descriptor (such as -1, or one the guard must not close) is held and never closed.
class CFdGuard {
 public:
  explicit CFdGuard(int fd = -1) : fd_(fd) {}
  ~CFdGuard();
  CFdGuard(const CFdGuard&) = delete;
  CFdGuard& operator=(const CFdGuard&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// A growable byte buffer for read_all, its memory from a pair of allocation functions (the
// C library's by default; a document parser's own, when the parser takes the buffer over).
class CReadBuffer {
 public:
  using Allocate = void* (*)(size_t size);
  using Deallocate = void (*)(void* memory);
  CReadBuffer();
  CReadBuffer(Allocate allocate, Deallocate deallocate);
  ~CReadBuffer();
  CReadBuffer(const CReadBuffer&) = delete;
  CReadBuffer& operator=(const CReadBuffer&) = delete;

  char* data() const { return data_; }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  // Room for capacity bytes, keeping the first size(); false when memory is exhausted.
  bool reserve(size_t capacity);
  void set_size(size_t size) { size_ = size; }
  // Hands the memory over to its new owner, who releases it with the deallocation function;
  // the buffer is empty afterwards.
  char* release();

 private:
  Allocate allocate_;
  Deallocate deallocate_;
  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

enum class ReadOutcome {
  kComplete,     // read to the end: buffer->size() bytes, with one byte of room after them
  kFailed,       // a read failed: errno says why; the buffer is emptied
  kOutOfMemory,  // the buffer could not grow; what was read stays
  kTooLarge,     // more than limit bytes came; the first of them stay
  kStopped,      // the watch stopped the reading; what was read stays
};

// Called after every read with the buffer and the offset at which that read's bytes start;
// returning false stops the reading. For a rule over what comes in that must hold while it is
// read, such as a bound on the length of a line.
using ReadWatch = std::function<bool(const CReadBuffer& buffer, size_t start)>;

// Reads fd from its current offset to its end, appending to *buffer. expected is the size the
// caller expects (a regular file's, from fstat; 0 when unknown): the buffer is sized for it at
// once, and grows by doubling when more comes. After kComplete the buffer holds at least one
// byte of room past the data, for a terminating NUL. Stops with kTooLarge as soon as the
// buffer holds more than limit bytes, and with kStopped when watch (if given) says so.
ReadOutcome read_all(int fd, size_t expected, size_t limit, CReadBuffer* buffer,
                     const ReadWatch& watch = nullptr);

// Writes size bytes from data to fd, in as many calls as it takes. False when a write fails,
// with errno saying why (EIO when the host wrote nothing and gave no reason).
bool write_all(int fd, const char* data, size_t size);
