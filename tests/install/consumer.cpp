// A program of the suite, built against the installed library: weighs formulas given on the
// command line over the configuration in the parameters directory given first, then a peptide
// (its mass, its 2+ m/z and its composition) through the peptide module, and the same peptide
// over a chemistry of its own built from the same directory, with the library's version.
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

  const ptx::ConfigurationResult read = ptx::read_configuration(argv[1]);
  if (!read.ok()) return 1;
  const ptx::ChemistryResult built = ptx::build_chemistry(*read.configuration, ptx::Selection());
  double value = 0.0;
  if (!built.ok() || !peptide_mass(*built.chemistry, "GA[+1.5]", 8, false, &value).ok()) return 1;
  std::printf("%s %s\n", value == mass ? "same" : "differs", PTXCOMMON_VERSION);
  return 0;
}
