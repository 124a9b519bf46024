// The built qxprocesses against real processes named like the suite's programs.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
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

// Calls visit(position, length, id) for each option line of page.
template <typename Visit>
void for_each_option(const std::string& page, Visit visit) {
  const std::string open = "\n<option value=\"";
  const std::string close = "</option>";
  for (size_t at = page.find(open); at != std::string::npos; at = page.find(open, at + 1)) {
    const size_t stop = page.find(close, at);
    if (stop == std::string::npos) break;
    visit(at, stop + close.size() - at, std::atol(page.c_str() + at + open.size()));
  }
}

// The ids the page lists.
std::set<long> listed_ids(const std::string& page) {
  std::set<long> ids;
  for_each_option(page, [&ids](size_t, size_t, long id) { ids.insert(id); });
  return ids;
}

// The page without the option lines of the given ids.
std::string without_options(const std::string& page, const std::set<long>& ids) {
  std::string out;
  size_t from = 0;
  for_each_option(page, [&](size_t at, size_t length, long id) {
    out += page.substr(from, at - from);
    if (ids.count(id) == 0) out += page.substr(at, length);
    from = at + length;
  });
  return out + page.substr(from);
}

constexpr char kPrivateViewVariable[] = "PTX_E2E_PRIVATE_VIEW";

// Runs this test program again, filtered to test, as the first process of a private PID
// namespace with its own /proc: the page there sees only the processes the test starts, and
// the kernel ends them all with the namespace. Returns the run's exit status.
int run_in_private_view(const char* test) {
  char self[4096];  // this program: /proc/self/exe would name unshare after the exec
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return -1;
  self[n] = '\0';
  const std::string filter = std::string("--gtest_filter=") + test;
  std::vector<const char*> args = {"unshare"};
  if (geteuid() != 0) args.insert(args.end(), {"--user", "--map-root-user"});
  args.insert(args.end(), {"--pid", "--fork", "--mount-proc", "--kill-child", "--", self,
                           filter.c_str(), nullptr});
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    setenv(kPrivateViewVariable, "1", 1);
    execvp("unshare", const_cast<char* const*>(args.data()));
    std::_Exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool in_private_view() { return std::getenv(kPrivateViewVariable) != nullptr; }

bool private_view_available() {
  const int status = std::system(geteuid() == 0
                                     ? "unshare --pid --fork --mount-proc true 2>/dev/null"
                                     : "unshare --user --map-root-user --pid --fork "
                                       "--mount-proc true 2>/dev/null");
  return status == 0;
}

TEST(EndToEndTest, ListsTheRunningSuiteProgramsInOrder) {
  // Where the host allows it, the check runs in a private process view, so that no other
  // suite-named program on the machine can come and go during it.
  if (!in_private_view() && private_view_available()) {
    EXPECT_EQ(run_in_private_view("EndToEndTest.ListsTheRunningSuiteProgramsInOrder"), 0);
    return;
  }
  // Suite-named processes that ran before the test started are not the test's to check
  // (none, in a private view).
  ChildResult before = run_page();
  ASSERT_EQ(before.exit_status, 0) << before.out;
  if (before.out.find("Error in finding the key") != std::string::npos) {
    GTEST_SKIP() << "this host runs a suite-marked program the catalogue does not know";
  }
  std::set<long> others = listed_ids(before.out);
  if (in_private_view()) {
    ASSERT_TRUE(others.empty()) << before.out;
  }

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
