/*
 * Starts real processes under chosen names by copying the sleep binary into a temporary directory
 * and spawning the copies. start records each file and pid, stop kills, and reap waits for the
 * process and drops its pid from the list. The destructor relies on those lists to end what is
 * still running before it deletes the files and the directory.
 */
#include "program_copies.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace ptxtest {

namespace {

const char* sleep_binary() {
  return access("/bin/sleep", X_OK) == 0 ? "/bin/sleep" : "/usr/bin/sleep";
}

bool copy_file(const char* from, const std::string& to) {
  int in = open(from, O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
  if (out < 0) {
    close(in);
    return false;
  }
  char buf[65536];
  ssize_t n;
  bool ok = true;
  while ((n = read(in, buf, sizeof buf)) > 0) {
    // A short write counts as failure, since a truncated binary would not run properly.
    if (write(out, buf, static_cast<size_t>(n)) != n) {
      ok = false;
      break;
    }
  }
  if (n < 0) ok = false;
  close(in);
  if (close(out) != 0) ok = false;
  return ok;
}

}  // namespace

ProgramCopies::ProgramCopies() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                        "/ptxcopies.XXXXXX";
  // mkdtemp edits its argument, so it gets a writable, null-terminated copy. On failure dir_ stays
  // empty, which tells the destructor there is no directory to remove.
  std::vector<char> path(pattern.begin(), pattern.end());
  path.push_back('\0');
  if (mkdtemp(path.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
    return;
  }
  dir_ = path.data();
}

ProgramCopies::~ProgramCopies() {
  while (!running_.empty()) stop(running_.back());
  // Errors are ignored because a file may already be gone through delete_file. The files go first,
  // as rmdir removes only an empty directory.
  for (const std::string& file : files_) unlink(file.c_str());
  if (!dir_.empty()) rmdir(dir_.c_str());
}

pid_t ProgramCopies::start(const std::string& name, bool delete_file) {
  const std::string path = dir_ + "/" + name;
  if (std::find(files_.begin(), files_.end(), path) == files_.end()) {
    // Recorded before the copy, so a partly written file is also removed at the end.
    files_.push_back(path);
    if (!copy_file(sleep_binary(), path)) {
      ADD_FAILURE() << "cannot copy sleep to " << path << ": " << std::strerror(errno);
      return -1;
    }
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With its standard streams on /dev/null, a sleeper does not hold the test's output pipes open.
  for (int fd : {0, 1, 2}) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  char* argv[] = {const_cast<char*>(name.c_str()), const_cast<char*>("60"), nullptr};
  pid_t pid = -1;
  // glibc's posix_spawn returns once the child has executed the program (or failed to).
  int err = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
    ADD_FAILURE() << "cannot start " << path << ": " << std::strerror(err);
    return -1;
  }
  // Recorded before the unlink, so the process is still ended and reaped if deleting its file
  // fails.
  running_.push_back(pid);
  if (delete_file && unlink(path.c_str()) != 0) {
    ADD_FAILURE() << "cannot delete " << path << ": " << std::strerror(errno);
  }
  return pid;
}

void ProgramCopies::stop(pid_t pid, bool reap_it) {
  kill(pid, SIGKILL);
  // Without reaping, the pid stays in running_, so a later reap or the destructor collects the
  // zombie.
  if (reap_it) reap(pid);
}

void ProgramCopies::reap(pid_t pid) {
  auto it = std::find(running_.begin(), running_.end(), pid);
  // A pid not in the list is ignored, so reaping twice is harmless.
  if (it == running_.end()) return;
  running_.erase(it);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace ptxtest
