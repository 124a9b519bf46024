// Memory running out while the page is built and while it scans. This program replaces the
// global operator new with one that starts failing after a set number of allocations.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <new>

#include "cgi/page_entry.h"
#include "cgi/process_list.h"
#include "fake_process_table.h"
#include "page_text.h"
#include "support/child_process.h"

namespace {
long allocations_left = -1;  // negative: never fail
long allocations_made = 0;

void* allocate(size_t size) {
  ++allocations_made;
  if (allocations_left == 0) throw std::bad_alloc();
  if (allocations_left > 0) --allocations_left;
  void* p = std::malloc(size != 0 ? size : 1);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

// Lets the next n allocations succeed and every one after them fail.
void fail_after(long n) {
  allocations_left = n;
  allocations_made = 0;
}

// How many allocations body makes.
long allocations_of(const std::function<void()>& body) {
  fail_after(-1);
  body();
  return allocations_made;
}
}  // namespace

void* operator new(size_t size) { return allocate(size); }
void* operator new[](size_t size) { return allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

// The page ends right after such a failure holding whatever it built, by design; the leak
// checker would report that and change the exit status these tests look at.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

using namespace ptxtest;

namespace {

const std::string kUnexpected = "An unexpected error occured while obtaining process list.\n";

// Any allocation while the object is built: the unexpected-error line, the end tags, -1.
TEST(AllocationFailureTest, WhileBuildingTheObjectEndsThePageWithMinusOne) {
  const long build = allocations_of([] { kept_process_list(); });
  ASSERT_GT(build, 19);
  for (long n : {0L, 1L, 2L, build / 2, build - 1}) {
    SCOPED_TRACE("allocations before the failure: " + std::to_string(n));
    ChildResult result = run_entry_in_child([n] {
      FakeProcessTable table({{10, "perl.exe"}});
      fail_after(n);
      return page_entry();
    });
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exit_status, 255);
    EXPECT_EQ(result.out, kPageHead + kUnexpected + kPageEnd);
  }
}

// An allocation failure inside the scan: "Unexpected Error", then the records gathered so far.
TEST(AllocationFailureTest, InsideTheScanRendersTheRecordsGatheredSoFar) {
  const long build = allocations_of([] { kept_process_list(); });
  long per_process = 0;
  {
    FakeProcessTable table({{10, "perl.exe"}});
    CProcessList& list = kept_process_list();
    PageCapture page;
    per_process = allocations_of([&list] { list.getprocesslist(); });
    ASSERT_EQ(list.m_processMap.size(), 1u);
  }
  ASSERT_GT(per_process, 0);
  const std::string perl = option(10, "perl.exe", "Perl/CGI");
  const std::string match = option(20, "qxmatch.cgi", "QX Match");
  struct Row {
    long scan_allocations;
    std::string body;
  } rows[] = {
      {0, kNoProcesses},
      {per_process - 1, kNoProcesses},
      {per_process, list_of(perl)},
      {2 * per_process - 1, list_of(perl)},
      {2 * per_process, list_of(perl + match)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("scan allocations before the failure: " + std::to_string(row.scan_allocations));
    ChildResult result = run_entry_in_child([&] {
      FakeProcessTable table({{10, "perl.exe"}, {15, "bash.exe"}, {20, "qxmatch.cgi"},
                              {30, "java.exe"}});
      fail_after(build + row.scan_allocations);
      return page_entry();
    });
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.out, kPageHead + "Unexpected Error" + row.body + kPageEnd);
  }
}

}  // namespace
