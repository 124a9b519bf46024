// Runs the process build of each input file (support/build_input.h) in a child of its own and
// writes, for each: "== NAME", a line with the exit status, the signal and the document error
// status, then every byte the build wrote. Built against two versions of the library from the
// same source, its outputs compare their process builds.
//   process_driver DIR FILE...   (DIR: the parameters directory the builds load from)
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "support/build_input.h"
#include "support/process_build.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: process_driver DIR FILE...\n");
    return 2;
  }
  const std::string dir = argv[1];
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "process_driver: cannot read %s\n", argv[i]);
      return 2;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const ptxtest::BuildInput input =
        ptxtest::decode_build_input(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    const ptxtest::ProcessOutcome outcome = ptxtest::run_process_build(input, dir);
    std::string name = argv[i];
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    std::printf("== %s\nexit %d signal %d document %s\n", name.c_str(), outcome.exit_status,
                outcome.signal,
                outcome.document_error ? std::to_string(outcome.status).c_str() : "none");
    std::fwrite(outcome.out.data(), 1, outcome.out.size(), stdout);
    std::printf("\n");
    std::fflush(stdout);
  }
  return 0;
}
