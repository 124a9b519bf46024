// Running the pxchem program as a whole process: its exit status and what it wrote.
#pragma once

#include <string>
#include <vector>

namespace ptxtest {

struct ToolRun {
  int exit_status = -1;  // -1 when the program did not exit normally
  std::string out;       // standard output
  std::string err;       // standard error
};

// Runs the pxchem program built with the tests, with args, feeding input on standard input.
ToolRun run_pxchem(const std::vector<std::string>& args, const std::string& input = "");

// Where the program runs and what its standard streams are, when not the test's own.
struct ToolSetting {
  std::string directory;    // the working directory ("" the test's)
  std::string stdin_path;   // a file opened as standard input in place of input ("" none)
  std::string stdout_path;  // a file opened as standard output (out then stays empty)
};
ToolRun run_pxchem(const std::vector<std::string>& args, const std::string& input,
                   const ToolSetting& setting);

// text cut at each separator: n separators give n + 1 parts ("" gives one empty part).
std::vector<std::string> split(const std::string& text, char separator);
// The lines of text, without the empty one after its last line end.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace ptxtest
