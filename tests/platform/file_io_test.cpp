// The descriptor helpers: the guard closes once and keeps errno, read_all reads to the end
// whatever the size it was told, within its bound, under a watch that may stop it, and
// write_all writes everything.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/file_io.h"
#include "support/config_fixture.h"

namespace ptxtest {
namespace {

// A file of the given bytes in dir; its path.
std::string write_file(const ConfigDir& dir, const std::string& name, const std::string& bytes) {
  const std::string path = dir.path() + "/" + name;
  const CFdGuard fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  EXPECT_GE(fd.get(), 0);
  EXPECT_TRUE(write_all(fd.get(), bytes.data(), bytes.size()));
  return path;
}

std::string pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 23);
  return bytes;
}

TEST(FdGuard, ClosesOnceAndKeepsErrno) {
  int fd = -1;
  {
    const CFdGuard guard(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    fd = guard.get();
    ASSERT_GE(fd, 0);
    errno = EACCES;  // what the guarded code failed with
  }
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);  // closed
  errno = 0;
  { const CFdGuard none(-1); }  // holds nothing, closes nothing
  EXPECT_EQ(errno, 0);
}

// Every size reads whole, whether the caller expected it, expected less (a file that grew) or
// knew nothing (a pipe); the bound lets exactly limit bytes through.
TEST(ReadAll, ReadsToTheEndWithinTheBound) {
  const ConfigDir dir("");
  const size_t kRoom = size_t{1} << 16;
  const struct {
    size_t size, expected, limit;
    ReadOutcome outcome;
  } rows[] = {
      {0, 0, 100, ReadOutcome::kComplete},
      {1, 1, 100, ReadOutcome::kComplete},
      {kRoom - 1, 0, SIZE_MAX, ReadOutcome::kComplete},
      {kRoom, kRoom, SIZE_MAX, ReadOutcome::kComplete},
      {5 * kRoom + 7, 10, SIZE_MAX, ReadOutcome::kComplete},
      {5 * kRoom + 7, 5 * kRoom + 7, 5 * kRoom + 7, ReadOutcome::kComplete},
      {5 * kRoom + 8, 0, 5 * kRoom + 7, ReadOutcome::kTooLarge},
      {101, 101, 100, ReadOutcome::kTooLarge},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.size) + " bytes, " + std::to_string(row.expected) +
                 " expected, limit " + std::to_string(row.limit));
    const std::string bytes = pattern(row.size);
    const CFdGuard fd(::open(write_file(dir, "input", bytes).c_str(), O_RDONLY | O_CLOEXEC));
    CReadBuffer buffer;
    EXPECT_EQ(read_all(fd.get(), row.expected, row.limit, &buffer), row.outcome);
    if (row.outcome == ReadOutcome::kComplete) {
      EXPECT_EQ(std::string(buffer.data(), buffer.size()), bytes);
      EXPECT_GT(buffer.capacity(), buffer.size());  // room for a terminating NUL
    } else {
      EXPECT_GT(buffer.size(), row.limit);
      EXPECT_EQ(std::string(buffer.data(), buffer.size()), bytes.substr(0, buffer.size()));
    }
  }
}

// The watch sees every read, from where its bytes start, and can stop the reading.
TEST(ReadAll, TheWatchSeesEachReadAndCanStopIt) {
  const ConfigDir dir("");
  const std::string bytes = pattern(size_t{9} << 16);
  const CFdGuard fd(::open(write_file(dir, "input", bytes).c_str(), O_RDONLY | O_CLOEXEC));
  size_t seen = 0;
  int reads = 0;
  const auto watch = [&](const CReadBuffer& buffer, size_t start) {
    EXPECT_EQ(start, seen);  // each read's bytes follow the last one's
    seen = buffer.size();
    return ++reads < 2;
  };
  CReadBuffer buffer;
  EXPECT_EQ(read_all(fd.get(), 0, SIZE_MAX, &buffer, watch), ReadOutcome::kStopped);
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(buffer.size(), seen);
  EXPECT_EQ(std::string(buffer.data(), buffer.size()), bytes.substr(0, seen));
}

TEST(ReadAll, ReportsAFailedReadAndExhaustedMemory) {
  {
    const CFdGuard fd(::open("/", O_RDONLY | O_CLOEXEC));
    CReadBuffer buffer;
    EXPECT_EQ(read_all(fd.get(), 0, 100, &buffer), ReadOutcome::kFailed);
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(buffer.size(), 0u);
  }
  {
    const CFdGuard fd(::open("/dev/zero", O_RDONLY | O_CLOEXEC));
    CReadBuffer buffer([](size_t) -> void* { return nullptr; }, std::free);
    EXPECT_EQ(read_all(fd.get(), 0, 100, &buffer), ReadOutcome::kOutOfMemory);
  }
}

TEST(WriteAll, WritesEverythingOrSaysWhyNot) {
  const ConfigDir dir("");
  const std::string bytes = pattern(3 << 16);
  const std::string path = write_file(dir, "output", bytes);
  const CFdGuard in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  CReadBuffer buffer;
  ASSERT_EQ(read_all(in.get(), 0, SIZE_MAX, &buffer), ReadOutcome::kComplete);
  EXPECT_EQ(std::string(buffer.data(), buffer.size()), bytes);
  // A descriptor open for reading only cannot be written.
  EXPECT_FALSE(write_all(in.get(), "x", 1));
  EXPECT_EQ(errno, EBADF);
}

}  // namespace
}  // namespace ptxtest
