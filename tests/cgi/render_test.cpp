// The selection list written from the process map.
#include <gtest/gtest.h>

#include "cgi/process_list.h"
#include "page_text.h"

using namespace ptxtest;

namespace {

// Checks the list rendering alone, without a scan. The render helper puts hand-made records into
// the map of a new process list, captures what printprocesslist writes to g_pageStream and returns
// it for comparison with the fixed texts.
struct Record {
  uint32_t pid;
  const char* name;
  const char* description;
};

std::string render(const std::vector<Record>& records, bool with_null = false) {
  CProcessList& list = kept_process_list();
  for (const Record& r : records) {
    ProcessItem* item = new ProcessItem();
    item->pid = r.pid;
    // Text longer than the field is cut and still terminated.
    snprintf(item->name, sizeof item->name, "%s", r.name);
    snprintf(item->description, sizeof item->description, "%s", r.description);
    list.m_processMap[r.pid] = item;
  }
  // Id 15 lies between the ids 12 and 20 used by the test that asks for it.
  if (with_null) list.m_processMap[15] = nullptr;
  PageCapture page;
  EXPECT_TRUE(list.printprocesslist());
  return page.text();
}

TEST(RenderTest, AnEmptyMapGivesOneLineAndNoScript) {
  EXPECT_EQ(render({}), "No Peptorix processes running\n");
}

TEST(RenderTest, TheOptionLineFormat) {
  EXPECT_EQ(render({{4242, "java.exe", "Quillon"}}),
            kListStart + "\n<option value=\"4242\" > 4242 -  java.exe - Quillon</option>" +
                kListEnd);
}

// Both Perl names go first; null records are skipped; ids print in signed decimal.
TEST(RenderTest, PerlInterpretersFirstAndNullRecordsSkipped) {
  // Id 4294967295 prints as -1 yet comes last, because the order follows the unsigned id;
  // "Perl.exe" stays in the second group, as the match is case-sensitive.
  EXPECT_EQ(render({{10, "qxmatch.cgi", "QX Match"},
                    {900, "perl.exe", "Perl/CGI"},
                    {20, "perl64.exe", "Perl 64"},
                    {4294967295u, "java.exe", "Quillon"},
                    {12, "Perl.exe", "not an interpreter name"}},
                   true),
            list_of(option(20, "perl64.exe", "Perl 64") + option(900, "perl.exe", "Perl/CGI") +
                    option(10, "qxmatch.cgi", "QX Match") +
                    option(12, "Perl.exe", "not an interpreter name") +
                    option(-1, "java.exe", "Quillon")));
}

}  // namespace
