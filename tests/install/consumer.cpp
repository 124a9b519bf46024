// A program of the suite, built against the installed library: weighs formulas given on the
// command line over the configuration in the parameters directory given first.
#include <cstdio>

#include "ptxcommon.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: consumer PARAMS_DIR FORMULA...\n");
    return 2;
  }
  put_params_dir(argv[1]);
  for (int i = 2; i < argc; ++i) std::printf("%.10f\n", formula_monoisotopic_mass(argv[i]));
  std::printf("%s\n", get_aa_composition('G'));
  return 0;
}
