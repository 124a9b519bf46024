// Large buffers backed by memory in few steps. A buffer of megabytes touched for the first time
// costs one page fault a 4 KiB page, which for pxchem's whole-file reads (the file, its lines,
// one result a line) was a fifth of a run. The kernel is asked to back such buffers with large
// pages where it can, and a buffer that will be written whole gets its memory in one call. Only
// hints: where the kernel cannot, the pages come on first touch as before.
#pragma once

#include <cstddef>
#include <vector>

namespace pxchem {

// Asks for large pages for the whole pages of [data, data + bytes) (buffers below 1 MiB are
// left as they are).
void advise_large_pages(void* data, size_t bytes);

// The same, and backs those pages with memory now: for a buffer that is about to be written.
void populate_pages(void* data, size_t bytes);

// malloc's memory, populated (for CReadBuffer; released with free).
void* allocate_populated(size_t bytes);

// A vector of n values, value-initialised, its memory populated first.
template <class T>
std::vector<T> populated_vector(size_t n) {
  std::vector<T> v;
  v.reserve(n);
  populate_pages(v.data(), n * sizeof(T));
  v.resize(n);
  return v;
}

}  // namespace pxchem
