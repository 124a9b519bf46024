#include "tools/page_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older kernels answer EINVAL, which is ignored
#endif

namespace pxchem {

namespace {

constexpr size_t kLargeBuffer = size_t{1} << 20;

// The whole pages of [data, data + bytes), or false when there are none worth a call.
bool whole_pages(void* data, size_t bytes, void** start, size_t* length) {
  if (data == nullptr || bytes < kLargeBuffer) return false;
  static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t first = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(page - 1);
  if (end <= first) return false;
  *start = reinterpret_cast<void*>(first);
  *length = end - first;
  return true;
}

}  // namespace

void advise_large_pages(void* data, size_t bytes) {
  void* start = nullptr;
  size_t length = 0;
  if (whole_pages(data, bytes, &start, &length)) madvise(start, length, MADV_HUGEPAGE);
}

void populate_pages(void* data, size_t bytes) {
  void* start = nullptr;
  size_t length = 0;
  if (!whole_pages(data, bytes, &start, &length)) return;
  madvise(start, length, MADV_HUGEPAGE);
  madvise(start, length, MADV_POPULATE_WRITE);
}

void* allocate_populated(size_t bytes) {
  void* p = std::malloc(bytes);
  populate_pages(p, bytes);
  return p;
}

}  // namespace pxchem
