/*
 * Runs the program as a child process joined to the test by three pipes, and cuts its output into
 * fields and lines. One poll loop feeds the input and drains both outputs together, so neither
 * process waits forever on a full pipe. The child is reaped only after both outputs have ended.
 */
#include "run_tool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace ptxtest {

ToolRun run_pxchem(const std::vector<std::string>& args, const std::string& input) {
  return run_pxchem(args, input, ToolSetting());
}

ToolRun run_pxchem(const std::vector<std::string>& args, const std::string& input,
                   const ToolSetting& setting) {
  // Stays at exit status -1 with empty outputs if a pipe or the fork fails.
  ToolRun run;
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) {
    std::perror("pipe");
    return run;
  }
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("fork");
    return run;
  }
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    // A copy of in[1] left open in the child would keep its standard input from ever ending.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (!setting.stdin_path.empty()) {
      const int fd = open(setting.stdin_path.c_str(), O_RDONLY);
      if (fd < 0 || dup2(fd, STDIN_FILENO) < 0) std::_Exit(126);
      close(fd);
    }
    if (!setting.stdout_path.empty()) {
      const int fd = open(setting.stdout_path.c_str(), O_WRONLY);
      if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) std::_Exit(126);
      close(fd);
    }
    // Follows the opens, so relative stream paths resolve against the test's directory, not this
    // one.
    if (!setting.directory.empty() && chdir(setting.directory.c_str()) != 0) std::_Exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(PXCHEM_PROGRAM));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(PXCHEM_PROGRAM, argv.data());
    std::_Exit(127);
  }
  // With the parent's write ends still open, the reads below would never return 0 and the loop
  // would not end.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // The child may stop reading early (a refused line): writing must not kill the test.
  signal(SIGPIPE, SIG_IGN);
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  size_t written = 0;
  if (input.empty()) {
    close(in[1]);
    in[1] = -1;
  }
  bool out_open = true, err_open = true;
  char buffer[1 << 16];
  while (out_open || err_open) {
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
    // poll skips a negative descriptor and sets its revents to 0; in[1] relies on this too once
    // closed.
    if (!out_open) fds[0].fd = -1;
    if (!err_open) fds[1].fd = -1;
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int k = 0; k < 2; ++k) {
      if (fds[k].revents == 0) continue;
      const ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
      if (n > 0) {
        (k == 0 ? run.out : run.err).append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        (k == 0 ? out_open : err_open) = false;
      }
    }
    if (in[1] >= 0 && fds[2].revents != 0) {
      const ssize_t n = write(in[1], input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      // A full pipe or an interrupt is retried on the next round; another error, such as EPIPE,
      // drops the remaining input.
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
        close(in[1]);
        in[1] = -1;
      }
    }
  }
  if (in[1] >= 0) close(in[1]);
  close(out[0]);
  close(err[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal keeps the -1.
  if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
  return run;
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  // The <= yields the empty part after a final separator: "a," has size 2, and start 2 still adds
  // "".
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines = split(text, '\n');
  // Drops one empty part only: "a\n\n" gives "a" and "", while "" gives no lines.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace ptxtest
