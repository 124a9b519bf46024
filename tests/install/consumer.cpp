// A program of the suite, built against the installed library: weighs formulas given on the
// command line over the configuration in the parameters directory given first, then a peptide
// (its mass, its 2+ m/z and its composition) through the peptide module.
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
  Peptide peptide;
  const PeptideError error = read_peptide("GA[+1.5]", 8, &peptide);
  if (!error.ok()) {
    std::fprintf(stderr, "consumer: %s\n", error.message.c_str());
    return 1;
  }
  const double mass = peptide_mass(peptide, false);
  std::printf("%.10f %.10f %s\n", mass, peptide_mz(mass, 2),
              composition_formula(peptide_composition(peptide)).c_str());
  return 0;
}
