// Whole pages, exact bytes and exit status, with the scan reading a fake process table.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "cgi/page_entry.h"
#include "common/output_stream.h"
#include "fake_process_table.h"
#include "page_text.h"
#include "support/child_process.h"

using namespace ptxtest;

namespace {

struct PageCase {
  const char* label;
  std::vector<FakeProcess> processes;
  FakeFailure failure;
  int failure_code;
  std::string body;  // everything between the head and "</body></html>"
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.label; }

std::vector<FakeProcess> many_processes() {
  // 1100 processes: the 1024th is a suite program, the 1025th would end the scan if examined.
  std::vector<FakeProcess> processes;
  for (uint32_t i = 0; i < 1100; ++i) processes.push_back({100 + i, "sleep.exe"});
  processes[1023].name = "qxsieve.cgi";
  processes[1024].name = "perl64.exe";
  processes[1099].name = "qxmatch.cgi";
  return processes;
}

const PageCase kPageCases[] = {
    // What the scan finds, and the order the list shows it in.
    {"no suite process", {{1, "systemd.exe"}, {77, "bash.exe"}, {78, "sleep.exe"}},
     FakeFailure::None, 0, kNoProcesses},
    {"no process at all", {}, FakeFailure::None, 0, kNoProcesses},
    {"one non-Perl program", {{1, "systemd.exe"}, {4242, "java.exe"}, {4300, "bash.exe"}},
     FakeFailure::None, 0, list_of(option(4242, "java.exe", "Quillon"))},
    {"Perl interpreters first, each group by ascending id",
     {{900, "perl.exe"}, {10, "qxcleave.cgi"}, {20, "perl.exe"}}, FakeFailure::None, 0,
     list_of(option(20, "perl.exe", "Perl/CGI") + option(900, "perl.exe", "Perl/CGI") +
             option(10, "qxcleave.cgi", "QX Cleave"))},
    {"two instances of one program", {{301, "qxmatch.cgi"}, {300, "qxmatch.cgi"}},
     FakeFailure::None, 0,
     list_of(option(300, "qxmatch.cgi", "QX Match") + option(301, "qxmatch.cgi", "QX Match"))},
    {"upper-case image names are lower-cased and found",
     {{31, "PERL.EXE"}, {32, "QXReadAny.CGI"}}, FakeFailure::None, 0,
     list_of(option(31, "perl.exe", "Perl/CGI") +
             option(32, "qxreadany.cgi", "Generic/Other Reader"))},
    {"every catalogue program but the folder chooser",
     {{1, "qxcatalog.cgi"}, {2, "qxblend.cgi"}, {3, "qxladder.cgi"}, {4, "qxpattern.cgi"},
      {5, "qxfragment.cgi"}, {6, "qxtandem.cgi"}, {7, "qxcentroid.cgi"}, {8, "qxcompare.cgi"},
      {9, "qxreadqtof.cgi"}, {10, "qxreadtrap.cgi"}, {11, "qxreadvelm.cgi"},
      {12, "qxreadtarq.cgi"}, {13, "qxfolders.exe"}},
     FakeFailure::None, 0,
     list_of(option(1, "qxcatalog.cgi", "QX Catalog") + option(2, "qxblend.cgi", "QX Blend") +
             option(3, "qxladder.cgi", "QX Ladder") + option(4, "qxpattern.cgi", "QX Pattern") +
             option(5, "qxfragment.cgi", "QX Fragment") +
             option(6, "qxtandem.cgi", "Tandem Query") +
             option(7, "qxcentroid.cgi", "Centroid Finder") +
             option(8, "qxcompare.cgi", "Trace Comparer") +
             option(9, "qxreadqtof.cgi", "Corvane Q-TOF Reader") +
             option(10, "qxreadtrap.cgi", "Corvane Trap Reader") +
             option(11, "qxreadvelm.cgi", "Velmora Reader") +
             option(12, "qxreadtarq.cgi", "Tarquin Reader"))},
    {"processes that cannot be opened or read are skipped silently",
     {{40, "perl.exe", 5}, {41, "java.exe", 0, 5}, {42, "qxmatch.cgi", 0, 0, 299},
      {43, "qxblend.cgi"}},
     FakeFailure::None, 0, list_of(option(43, "qxblend.cgi", "QX Blend"))},
    {"only the first 1024 ids are examined", many_processes(), FakeFailure::None, 0,
     list_of(option(1123, "qxsieve.cgi", "QX Sieve"))},

    // A suite-marked name without a catalogue row ends the scan: no list.
    {"perl64.exe has no catalogue row", {{5, "perl.exe"}, {6, "perl64.exe"}, {7, "java.exe"}},
     FakeFailure::None, 0, "Error in finding the key perl64.exe in the default PX process map"},
    {"an unknown .cgi program", {{8, "qxbackup.cgi"}}, FakeFailure::None, 0,
     "Error in finding the key qxbackup.cgi in the default PX process map"},
    {"a mark inside a longer name", {{9, "QXMatch.cgi.old"}}, FakeFailure::None, 0,
     "Error in finding the key qxmatch.cgi.old in the default PX process map"},
    {"a name ending in perl.exe after other letters", {{9, "myperl.exe"}}, FakeFailure::None, 0,
     "Error in finding the key myperl.exe in the default PX process map"},
    {"the name in the message is HTML-escaped", {{9, "<b>X&y'z\".cgi"}}, FakeFailure::None, 0,
     "Error in finding the key &lt;b&gt;x&amp;y&#39;z&quot;.cgi in the default PX process map"},

    // Platform failures, each with its code in signed decimal.
    {"the service cannot be loaded", {{5, "perl.exe"}}, FakeFailure::Load, 19,
     "getprocesslist: Error LoadLibrary of PSAPI, dwErr = 19"},
    {"EnumProcesses cannot be resolved", {{5, "perl.exe"}}, FakeFailure::ResolveEnumProcesses,
     38, "Error in finding the EnumProcesses function the PSAPI library. dwErr = 38"},
    {"EnumProcessModules cannot be resolved", {{5, "perl.exe"}},
     FakeFailure::ResolveEnumProcessModules, 127,
     "Error in finding the EnumProcessModules function the PSAPI library. dwErr = 127"},
    {"GetModuleBaseNameA cannot be resolved", {{5, "perl.exe"}},
     FakeFailure::ResolveGetModuleBaseName, 127,
     "Error in finding the GetModuleBaseName function the PSAPI library. dwErr = 127"},
    {"the processes cannot be enumerated", {{5, "perl.exe"}}, FakeFailure::Enumerate, 13,
     "Error in enumerating the processes. dwErr = 13"},
    {"an error code above the signed range", {}, FakeFailure::Enumerate,
     static_cast<int>(0x80004005u), "Error in enumerating the processes. dwErr = -2147467259"},

    // A failed close is reported and the scan goes on; the name in it is HTML-escaped.
    {"failed closes are reported and the list still rendered",
     {{10, "perl.exe", 0, 0, 0, 9}, {20, "bash.exe", 0, 0, 0, 9},
      {3000000000u, "<i>&.exe", 0, 0, 0, 9}, {30, "java.exe"}},
     FakeFailure::None, 0,
     "Failed to Close the handle for process perl.exe (Process ID: 10)\n"
     "Failed to Close the handle for process bash.exe (Process ID: 20)\n"
     "Failed to Close the handle for process &lt;i&gt;&amp;.exe (Process ID: 3000000000)\n" +
         list_of(option(10, "perl.exe", "Perl/CGI") + option(30, "java.exe", "Quillon"))},
};

class PageTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(PageTest, WritesTheWholePageAndExitsWithZero) {
  const PageCase& c = GetParam();
  ChildResult result = run_entry_in_child([&c] {
    FakeProcessTable table(c.processes, c.failure, c.failure_code);
    return page_entry();
  });
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out, kPageHead + c.body + kPageEnd);
}

INSTANTIATE_TEST_SUITE_P(Scans, PageTest, ::testing::ValuesIn(kPageCases),
                         [](const ::testing::TestParamInfo<PageCase>& info) {
                           std::string name;
                           for (const char* p = info.param.label; *p; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

// The page writes to the library's output stream, which is standard output.
TEST(PageEntryTest, WritesThroughTheLibraryOutputStream) {
  EXPECT_EQ(get_output_stream(), stdout);
  EXPECT_EQ(get_output_stream(), get_output_stream());
  ChildResult result = run_in_child([] {
    FakeProcessTable table({});
    page_entry();
    if (g_pageStream != stdout) std::_Exit(3);
  });
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out, kPageHead + kNoProcesses + kPageEnd);
}

}  // namespace
