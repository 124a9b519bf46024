// libFuzzer target: the value build against the process build. Each input (settings lines,
// "%%", a pxconfig.xml text; tests/support/build_agreement.h) is built by ptx::build_chemistry
// here and through the process interface in a child forked for it, and the two must agree: the
// same stop with the same bytes and exit status, the same document error status, or the same
// tables. A disagreement (or a child that crashes, hangs or reports a sanitizer error) aborts,
// so that libFuzzer records the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/build_agreement.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ptxtest::ScratchDir dir;
  const ptxtest::BuildInput input = ptxtest::decode_build_input(data, size);
  const std::string report = ptxtest::build_disagreement(input, dir);
  if (!report.empty()) {
    std::fprintf(stderr, "chemistry_diff_fuzz: the builds disagree\n%s", report.c_str());
    std::abort();
  }
  return 0;
}
