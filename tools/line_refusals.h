// What the line-based commands do with a refused input line: without --keep-going the first
// refusal ends the command before anything is printed; with it, each refused line is reported
// on standard error (in input order, as it is found) and the command goes on with the others.
#pragma once

#include <cstddef>
#include <vector>

#include "tools/options.h"
#include "tools/pxchem.h"

namespace pxchem {

// --keep-going as the options give it: a UsageError naming command when it is given without
// --file (it is about the lines of a file).
bool keep_going_option(const ParsedOptions& options, const char* command);

class LineRefusals {
 public:
  explicit LineRefusals(bool keep_going) : keep_going_(keep_going) {}

  // Runs check, which checks one line and throws InputError to refuse it. Returns whether the
  // line passed; a refusal leaves as the InputError unless the command keeps going, when it is
  // reported as the tool reports a refusal ("pxchem: MESSAGE") and false is returned.
  template <typename Check>
  bool passes(Check&& check) {
    if (!keep_going_) {
      check();
      return true;
    }
    try {
      check();
      return true;
    } catch (const InputError& e) {
      report(e);
      return false;
    }
  }

  // The command's exit status once its rows are written: a failure when any line was refused.
  int exit_status() const { return refused_ ? kExitFailure : kExitOk; }

 private:
  void report(const InputError& e);
  bool keep_going_;
  bool refused_ = false;
};

}  // namespace pxchem
