// Whole pages, exact bytes and exit status, with the scan reading a fake process table.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "cgi/page_entry.h"
#include "fake_process_table.h"
#include "page_text.h"
#include "support/child_process.h"
#include "support/expected_texts.h"

using namespace ptxtest;

namespace {

// Runs the whole page against a made-up process table and compares its full output with an
// expected text. Each row pairs the processes, and possibly a failure of the platform service,
// with the part of the page that varies. The test builds a FakeProcessTable from the row in a
// child process, calls page_entry there, and expects the row's body between the fixed head and
// end. The helper functions build the large tables and derive both sides of the catalogue case
// from kCatalogue, so their ids have to agree.
struct PageCase {
  const char* label;
  std::vector<FakeProcess> processes;
  // A failure of the service as a whole; failures of single processes are given in the FakeProcess
  // rows instead.
  FakeFailure failure;
  // Signed, as the page prints codes in signed decimal: 0x80004005 is 2147500037 unsigned and
  // appears as -2147467259.
  int failure_code;
  std::string body;  // everything between the head and "</body></html>"
};

// GoogleTest finds this by argument-dependent lookup and shows the label for a failing case;
// without it the parameter would be printed as raw bytes.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.label; }

// count processes with ids from 100, named "sleep.exe" but for the given (index, name) pairs.
std::vector<FakeProcess> many_processes(
    uint32_t count, const std::vector<std::pair<uint32_t, const char*>>& named) {
  std::vector<FakeProcess> processes;
  // Index i gets id 100 + i, so index 1023 is process 1123 and index 2099 is process 2199 in the
  // expected lists.
  for (uint32_t i = 0; i < count; ++i) processes.push_back({100 + i, "sleep.exe"});
  // The index is not checked here, so each one must be below count.
  for (const auto& [index, name] : named) processes[index].name = name;
  return processes;
}

// One process of every .cgi program of the catalogue (ids from 1) and the folder chooser,
// which no mark of the scan's filter matches; and the options the list shows for them.
std::vector<FakeProcess> catalogue_programs() {
  std::vector<FakeProcess> processes;
  for (const CatalogueRow& row : kCatalogue) {
    const std::string name = row.name;
    if (name.find(".cgi") != std::string::npos || name == "qxfolders.exe") {
      // The size is read before the push, so the ids run 1, 2, 3 and on in catalogue order without
      // gaps.
      processes.push_back({static_cast<uint32_t>(processes.size() + 1), name});
    }
  }
  return processes;
}
// Walks the catalogue in the same order as catalogue_programs and counts ids in step with it, so a
// change to the condition in one must be made in the other. Catalogue order is then also ascending
// id order, in which the list shows these programs.
std::string catalogue_options() {
  std::string options;
  long pid = 0;
  for (const CatalogueRow& row : kCatalogue) {
    const std::string name = row.name;
    if (name.find(".cgi") != std::string::npos) options += option(++pid, name, row.description);
    // The folder chooser takes an id in the process table but gets no option line. Were it the
    // third match, the options would carry 1, 2 and 4; without this step each later option would
    // expect an id one too low.
    if (name == "qxfolders.exe") ++pid;
  }
  return options;
}

// A message that ends the scan stands alone in the body, while failed-close messages come before
// the list, in the order of the processes in the table.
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
    {"every catalogue program but the folder chooser", catalogue_programs(), FakeFailure::None,
     0, list_of(catalogue_options())},
    {"processes that cannot be opened or read are skipped silently",
     {{40, "perl.exe", 5}, {41, "java.exe", 0, 5}, {42, "qxmatch.cgi", 0, 0, 299},
      {43, "qxblend.cgi"}},
     FakeFailure::None, 0, list_of(option(43, "qxblend.cgi", "QX Blend"))},
    // A busy host: the enumeration fills the first buffer, and the scan enumerates again into
    // larger ones until every process is examined.
    {"exactly as many processes as the first buffer holds",
     many_processes(1024, {{0, "java.exe"}, {1023, "qxsieve.cgi"}}), FakeFailure::None, 0,
     list_of(option(100, "java.exe", "Quillon") + option(1123, "qxsieve.cgi", "QX Sieve"))},
    {"every process is examined past the first 1024",
     many_processes(2100, {{1023, "qxsieve.cgi"}, {1024, "perl.exe"}, {2099, "qxmatch.cgi"}}),
     FakeFailure::None, 0,
     list_of(option(1124, "perl.exe", "Perl/CGI") + option(1123, "qxsieve.cgi", "QX Sieve") +
             option(2199, "qxmatch.cgi", "QX Match"))},
    {"a name without a catalogue row past the first 1024 ends the scan",
     many_processes(2100, {{10, "perl.exe"}, {1500, "perl64.exe"}}), FakeFailure::None, 0,
     "Error in finding the key perl64.exe in the default PX process map"},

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
    {"a failed close of a process whose name could not be read names no other program",
     {{10, "perl.exe"}, {11, "qxmatch.cgi", 0, 5, 0, 9}, {12, "java.exe", 0, 0, 5, 9}},
     FakeFailure::None, 0,
     "Failed to Close the handle for process  (Process ID: 11)\n"
     "Failed to Close the handle for process  (Process ID: 12)\n" +
         list_of(option(10, "perl.exe", "Perl/CGI"))},
};

// Holds no state of its own; it only gives the test its row through GetParam.
class PageTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(PageTest, WritesTheWholePageAndExitsWithZero) {
  const PageCase& c = GetParam();
  // The table is a local of the child's function, so it exists before page_entry starts scanning
  // and stays alive until the call has returned.
  ChildResult result = run_entry_in_child([&c] {
    FakeProcessTable table(c.processes, c.failure, c.failure_code);
    return page_entry();
  });
  // Checked apart from the exit status, so that a crash of the child shows up as a signal.
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exit_status, 0);
  // The head and end are expected for failed scans too: an error replaces the list, not the page
  // around it, and the exit status stays zero.
  EXPECT_EQ(result.out, kPageHead + c.body + kPageEnd);
}

INSTANTIATE_TEST_SUITE_P(Scans, PageTest, ::testing::ValuesIn(kPageCases),
                         [](const ::testing::TestParamInfo<PageCase>& info) {
                           std::string name;
                           for (const char* p = info.param.label; *p; ++p) {
                             // GoogleTest wants names of letters and digits, unique within the
                             // suite, so "perl64.exe has no catalogue row" becomes
                             // "perl64exehasnocataloguerow"; labels that differ only in spaces or
                             // punctuation would clash. The cast is needed because isalnum is
                             // undefined for negative char values.
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

}  // namespace
