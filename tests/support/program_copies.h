// Real processes with chosen image names: copies of a system binary (sleep) in a temporary
// directory, started and always stopped again.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace ptxtest {

class ProgramCopies {
 public:
  ProgramCopies();   // makes the temporary directory
  ~ProgramCopies();  // kills and reaps every process still running, removes the directory
  ProgramCopies(const ProgramCopies&) = delete;
  ProgramCopies& operator=(const ProgramCopies&) = delete;

  // Starts a copy of sleep named name (copied on first use), sleeping a minute at most;
  // with delete_file, the copy's file is removed once the process runs. Returns its pid, or -1
  // (with a gtest failure recorded) when it cannot be started.
  pid_t start(const std::string& name, bool delete_file = false);
  // Kills pid and reaps it; leaves it a zombie when reap is false (reap it with reap()).
  void stop(pid_t pid, bool reap = true);
  void reap(pid_t pid);

  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  std::vector<pid_t> running_;  // started and not yet reaped
  std::vector<std::string> files_;
};

}  // namespace ptxtest
