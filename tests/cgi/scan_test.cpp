// The scan's calls into the process-status service and its failures that need the object's state.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cgi/process_list.h"
#include "fake_process_table.h"
#include "page_text.h"

using namespace ptxtest;

namespace {

// The scan passes the service the name and buffer sizes its interface fixes (process_status.h:
// "PSAPI", 1024 ids in the first 4096-byte buffer, one 4-byte module, a 260-character name),
// closes every process it opened and releases the service. The access rights and inheritance
// flag the service takes as given are the scan's own choice, so no test restates them.
TEST(ScanTest, CallsTheServiceWithItsSizesAndClosesEveryProcess) {
  FakeProcessTable table({{1, "systemd.exe"}, {2, "perl.exe"}, {3, "bash.exe", 0, 2}, {4, "x", 2}});
  PageCapture page;
  CProcessList& list = kept_process_list();
  EXPECT_TRUE(list.getprocesslist());
  const FakeCalls& calls = table.calls();
  EXPECT_EQ(calls.library_name, "PSAPI");
  EXPECT_EQ(calls.enum_sizes, std::vector<uint32_t>{4096u});
  EXPECT_EQ(calls.module_size, 4u);
  EXPECT_EQ(calls.name_size, 260u);
  EXPECT_EQ(calls.opened, 3);
  EXPECT_EQ(calls.closed, 3);
  EXPECT_EQ(calls.freed, 1);
  EXPECT_EQ(list.m_bytesReturned, 16u);
  EXPECT_EQ(page.text(), "");
  ASSERT_EQ(list.m_processMap.size(), 1u);
  const ProcessItem* item = list.m_processMap.at(2);
  EXPECT_EQ(item->pid, 2u);
  EXPECT_STREQ(item->name, "perl.exe");
  EXPECT_STREQ(item->description, "Perl/CGI");
}

// While an enumeration fills its buffer whole, the scan enumerates again into one twice the
// size; every process is examined.
TEST(ScanTest, GrowsTheIdBufferWhileTheEnumerationFillsIt) {
  const struct {
    uint32_t processes;
    std::vector<uint32_t> sizes;
  } rows[] = {
      {1023, {4096}},
      {1024, {4096, 8192}},
      {2048, {4096, 8192, 16384}},
      {2100, {4096, 8192, 16384}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.processes) + " processes");
    std::vector<FakeProcess> processes;
    for (uint32_t i = 0; i < row.processes; ++i) processes.push_back({1 + i, "sleep.exe"});
    processes.back().name = "java.exe";
    FakeProcessTable table(processes);
    PageCapture page;
    CProcessList& list = kept_process_list();
    EXPECT_TRUE(list.getprocesslist());
    EXPECT_EQ(table.calls().enum_sizes, row.sizes);
    EXPECT_EQ(table.calls().opened, static_cast<int>(row.processes));
    EXPECT_EQ(list.m_bytesReturned, 4 * row.processes);
    ASSERT_EQ(list.m_processMap.size(), 1u);
    EXPECT_STREQ(list.m_processMap.at(row.processes)->name, "java.exe");
  }
}

// Records found before a failure stay in the map; the scan says not to render them.
TEST(ScanTest, KeepsTheRecordsFoundBeforeAFailure) {
  FakeProcessTable table({{5, "perl.exe"}, {6, "perl64.exe"}, {7, "java.exe"}});
  PageCapture page;
  CProcessList& list = kept_process_list();
  EXPECT_FALSE(list.getprocesslist());
  EXPECT_EQ(page.text(), "Error in finding the key perl64.exe in the default PX process map");
  ASSERT_EQ(list.m_processMap.size(), 1u);
  EXPECT_STREQ(list.m_processMap.at(5)->name, "perl.exe");
  EXPECT_EQ(list.m_defaultIter, list.m_defaultProcessMap.end());
}

// An empty catalogue matters only once a suite program is found.
TEST(ScanTest, ReportsAnEmptyCatalogueWhenASuiteProgramRuns) {
  struct Row {
    std::vector<FakeProcess> processes;
    bool result;
    std::string text;
  } rows[] = {
      {{{1, "bash.exe"}}, true, ""},
      {{{1, "bash.exe"}, {2, "java.exe"}}, false, "Error: the default PX process map is empty"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    FakeProcessTable table(row.processes);
    PageCapture page;
    CProcessList& list = kept_process_list();
    static auto* const set_aside = new std::vector<ProcessItem*>;  // keeps the rows reachable
    for (const auto& entry : list.m_defaultProcessMap) set_aside->push_back(entry.second);
    list.m_defaultProcessMap.clear();
    EXPECT_EQ(list.getprocesslist(), row.result);
    EXPECT_EQ(page.text(), row.text);
    EXPECT_TRUE(list.m_processMap.empty());
  }
}

TEST(ScanTest, ReportsACatalogueRowWithoutRecord) {
  FakeProcessTable table({{2, "JAVA.exe"}});
  PageCapture page;
  CProcessList& list = kept_process_list();
  static ProcessItem* set_aside = nullptr;  // keeps the row reachable
  std::swap(set_aside, list.m_defaultProcessMap.find(L"java.exe")->second);
  EXPECT_FALSE(list.getprocesslist());
  EXPECT_EQ(page.text(),
            "Unexpected Error: the item pointer retrieved from in the default PX process map is "
            "NULL with key = java.exe");
  EXPECT_TRUE(list.m_processMap.empty());
}

// A name as long as the host gives (259 characters) is examined whole, and an escaped name that
// would overflow the message is cut at a whole reference, the message staying complete.
TEST(ScanTest, LongNamesStayWithinTheirBuffers) {
  const std::string longest = std::string(255, 'q') + ".cgi";
  const std::string markup = std::string(254, '&') + ".cgi";
  struct Row {
    std::string name;
    std::string text;
  } rows[] = {
      {longest, "Error in finding the key " + longest + " in the default PX process map"},
      {markup, "Error in finding the key " + [] {
         std::string cut;
         for (int i = 0; i < 193; ++i) cut += "&amp;";  // what fits in 1024 with the rest
         return cut;
       }() + " in the default PX process map"},
  };
  for (const Row& row : rows) {
    FakeProcessTable table({{3, row.name}});
    PageCapture page;
    EXPECT_FALSE(kept_process_list().getprocesslist());
    const std::string text = page.text();
    EXPECT_EQ(text, row.text);
    EXPECT_LE(text.size(), 1023u);
  }
}

}  // namespace
