// Running code that ends the process (fatal errors, exit codes) in a child, observed from outside.
#pragma once

#include <functional>
#include <string>

namespace ptxtest {

struct ChildResult {
  int exit_status = -1;  // the child's exit status (0..255), or -1 when it did not exit normally
  int signal = 0;        // the signal that ended the child, 0 when it exited
  std::string out;       // every byte the child wrote to standard output
};

// Forks, runs body in the child with standard output going to a pipe, and waits for it.
// When body returns, the child flushes stdout and exits with status 0. Standard error is
// left alone, so sanitizer reports and gtest failures inside the child stay visible.
ChildResult run_in_child(const std::function<void()>& body);

// Runs body in a child and exits with the value body returns (as a process entry would).
ChildResult run_entry_in_child(const std::function<int()>& body);

}  // namespace ptxtest

#include <gtest/gtest.h>

namespace ptxtest {

// Runs body, which may use gtest assertions, in a child process, so that it starts from the
// library's process-wide state as a fresh process has it and leaves the test binary's own state
// untouched. Succeeds when body returns with no failed assertion; otherwise fails with the
// child's exit status and everything it wrote (its assertion messages included).
// Use as EXPECT_TRUE(ptxtest::in_fresh_process([&] { ... })).
::testing::AssertionResult in_fresh_process(const std::function<void()>& body);

}  // namespace ptxtest
