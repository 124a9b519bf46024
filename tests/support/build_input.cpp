/*
 * Splits raw input bytes into settings and configuration text, and provides the temporary
 * directory a build can write to. Decoding refuses nothing: a line that does not fit is skipped,
 * and input without a separator is all configuration.
 */
#include "support/build_input.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace ptxtest {

namespace {

// fixed and variable add to their lists, while for the other keys a later line replaces an earlier
// one.
void set_setting(BuildInput* in, const std::string& key, const std::string& value) {
  ProcessSettings& s = in->settings;
  if (key == "fixed") {
    in->fixed.push_back(value);
  } else if (key == "variable") {
    in->variable.push_back(value);
  } else if (key == "program") {
    s.program = value;
  } else if (key == "mode") {
    s.mode = value;
  } else if (key == "enzyme") {
    s.enzyme = value;
  } else if (key == "user_aa") {
    s.user_aa = value;
  } else if (key == "cys_mod") {
    s.cys_mod = value;
  } else if (key == "n_term_name") {
    s.n_term_name = value;
  } else if (key == "n_term_formula") {
    s.n_term_formula = value;
  } else if (key == "c_term_name") {
    s.c_term_name = value;
  } else if (key == "c_term_formula") {
    s.c_term_formula = value;
  } else if (key == "lowercase_hydrogen") {
    in->lowercase_hydrogen = value == "1";
  } else if (key == "first") {
    // An unknown value leaves first as it was.
    if (value == "load") in->first = FirstCall::kLoad;
    if (value == "formula") in->first = FirstCall::kFormulaMass;
    if (value == "accessor") in->first = FirstCall::kAccessor;
  }
}

}  // namespace

BuildInput decode_build_input(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  BuildInput in;
  size_t end = std::string::npos;  // where the "%%" line starts
  if (text.compare(0, 3, "%%\n") == 0) {
    end = 0;
  } else {
    const size_t at = text.find("\n%%\n");
    // One is added to step over the newline before the separator. In "mode=x\n%%\n<c/>" the match
    // is at 6, so end is 7 and the configuration starts at 10. Only the first separator counts;
    // later ones stay in the configuration.
    if (at != std::string::npos) end = at + 1;
  }
  if (end == std::string::npos) {
    in.configuration = text;
    return in;
  }
  in.configuration = text.substr(end + 3);
  size_t start = 0;
  while (start < end) {
    size_t stop = text.find('\n', start);
    if (stop == std::string::npos || stop > end) stop = end;
    const std::string line = text.substr(start, stop - start);
    const size_t equals = line.find('=');
    // The split is at the first '=', so a value may itself contain that character.
    if (equals != std::string::npos) set_setting(&in, line.substr(0, equals), line.substr(equals + 1));
    start = stop + 1;
  }
  return in;
}

ScratchDir::ScratchDir() {
  // mkdtemp writes the chosen name over the X characters, so this has to be a writable array.
  char pattern[] = "/tmp/ptxbuild.XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  // With an error code, a failed removal is ignored instead of thrown out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace ptxtest
