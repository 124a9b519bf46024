// The built qxprocesses against real processes named like the suite's programs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "page_text.h"
#include "support/child_process.h"
#include "support/program_copies.h"

using namespace ptxtest;

namespace {

ChildResult run_page() {
  return run_in_child([] {
    execl(QXPROCESSES_PATH, "qxprocesses", static_cast<char*>(nullptr));
    std::_Exit(127);
  });
}

const std::regex kOption("\n<option value=\"([0-9]+)\" > [^\n]*</option>");

// The ids the page lists.
std::set<long> listed_ids(const std::string& page) {
  std::set<long> ids;
  for (std::sregex_iterator it(page.begin(), page.end(), kOption), end; it != end; ++it) {
    ids.insert(std::stol((*it)[1].str()));
  }
  return ids;
}

// The page without the option lines of the given ids.
std::string without_options(const std::string& page, const std::set<long>& ids) {
  std::string out;
  size_t from = 0;
  for (std::sregex_iterator it(page.begin(), page.end(), kOption), end; it != end; ++it) {
    const size_t at = static_cast<size_t>(it->position());
    out += page.substr(from, at - from);
    if (ids.count(std::stol((*it)[1].str())) == 0) out += it->str();
    from = at + static_cast<size_t>(it->length());
  }
  return out + page.substr(from);
}

TEST(EndToEndTest, ListsTheRunningSuiteProgramsInOrder) {
  // Suite-named processes that ran before the test started are not the test's to check.
  ChildResult before = run_page();
  ASSERT_EQ(before.exit_status, 0) << before.out;
  if (before.out.find("Error in finding the key") != std::string::npos) {
    GTEST_SKIP() << "this host runs a suite-marked program the catalogue does not know";
  }
  std::set<long> others = listed_ids(before.out);

  ProgramCopies copies;
  struct Started {
    pid_t pid;
    std::string name;
    std::string description;
  };
  std::vector<Started> started;
  const struct {
    const char* file;
    bool deleted;
    const char* name;
    const char* description;
  } programs[] = {
      {"qxmatch.cgi", false, "qxmatch.cgi", "QX Match"},
      {"perl", false, "perl.exe", "Perl/CGI"},
      {"qxmatch.cgi", false, "qxmatch.cgi", "QX Match"},
      {"java", false, "java.exe", "Quillon"},
      {"qxblend.cgi", true, "qxblend.cgi", "QX Blend"},
  };
  for (const auto& program : programs) {
    pid_t pid = copies.start(program.file, program.deleted);
    ASSERT_GT(pid, 0);
    started.push_back({pid, program.name, program.description});
    others.erase(pid);
  }

  ChildResult after = run_page();
  EXPECT_EQ(after.signal, 0);
  EXPECT_EQ(after.exit_status, 0);

  // Perl first, then the others, each group by ascending id.
  std::stable_sort(started.begin(), started.end(), [](const Started& a, const Started& b) {
    const bool perl_a = a.name == "perl.exe", perl_b = b.name == "perl.exe";
    return perl_a != perl_b ? perl_a : a.pid < b.pid;
  });
  std::string options;
  for (const Started& s : started) options += option(s.pid, s.name, s.description);
  EXPECT_EQ(without_options(after.out, others), kPageHead + list_of(options) + kPageEnd);
}

}  // namespace
