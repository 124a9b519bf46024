/*
 * Runs a function in a forked child and collects its standard output and the way it ended. The
 * output comes back through a pipe that is read to its end before the child is waited for. The
 * GoogleTest wrapper turns failed assertions in the child into an exit status, since the parent
 * cannot see the child's memory.
 */
#include "child_process.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace ptxtest {

ChildResult run_entry_in_child(const std::function<int()>& body) {
  ChildResult result;
  // Text still buffered at the fork would be copied into the child and written a second time, into
  // the pipe.
  std::fflush(nullptr);
  int fds[2];
  if (pipe(fds) != 0) {
    std::perror("pipe");
    return result;
  }
  pid_t pid = fork();
  if (pid < 0) {
    std::perror("fork");
    close(fds[0]);
    close(fds[1]);
    return result;
  }
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    close(fds[1]);
    int code = body();
    std::exit(code);  // runs exit handlers and flushes stdout, as a returning main would
  }
  // While the parent holds a write end open, read never reports the end of the output.
  close(fds[1]);
  char buf[4096];
  ssize_t n;
  // Reading comes before waitpid because a child that fills the pipe would block while the parent
  // waits for it.
  while ((n = read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) result.out.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) {
    result.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

ChildResult run_in_child(const std::function<void()>& body) {
  return run_entry_in_child([&body] {
    body();
    return 0;
  });
}

}  // namespace ptxtest

namespace ptxtest {

::testing::AssertionResult in_fresh_process(const std::function<void()>& body) {
  ChildResult child = run_entry_in_child([&body] {
    errno = 0;  // as a new process starts; the test binary's own calls may have set it
    body();
    // Status 3 marks failed assertions; their messages travel in the captured output.
    return ::testing::Test::HasFailure() ? 3 : 0;
  });
  if (child.exit_status == 0) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  if (child.signal != 0) {
    failure << "the child was killed by signal " << child.signal;
  } else {
    failure << "the child exited with status " << child.exit_status;
  }
  return failure << "; it wrote:\n" << child.out;
}

}  // namespace ptxtest
