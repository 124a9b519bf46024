// Refused lines under --keep-going.
#include "tools/line_refusals.h"

#include <cstdio>
#include <string>

namespace pxchem {

bool keep_going_option(const ParsedOptions& options, const char* command) {
  if (!options.has("--keep-going")) return false;
  if (!options.has("--file")) {
    throw UsageError(std::string(command) + " takes --keep-going only with --file");
  }
  return true;
}

void LineRefusals::report(const InputError& e) {
  // Stays set once true, so a single refused line makes exit_status() return kExitFailure even if
  // later lines pass.
  refused_ = true;
  std::fprintf(stderr, "pxchem: %s\n", e.what());
  // Pushes the message out before passes() returns and the next line is checked.
  std::fflush(stderr);
}

}  // namespace pxchem
