// Prints what the C++ API gives, each double exactly ("%a"), for the Python module's tests to
// compare with: python_reference PARAMS [--fixed NAME]... [--variable NAME]... [--mode MODE]
// COMMAND ARG..., where COMMAND is
//   mass SEQ...                 the monoisotopic and average mass of each
//   mz Z SEQ...                 the m/z of each at charge Z
//   fragments IONS Z,... SEQ    type, number, charge and m/z of each ion (mono)
//   formula FORMULA...          ptx::formula_mass, mono and average
//   isotopes T FORMULA          isotope_pattern over the chemistry: peak, mass, abundance
//   composition SEQ             composition_formula
// A refusal prints "error STATUS OFFSET MESSAGE" in place of the values.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "chemistry/chemistry.h"
#include "peptide/isotope_pattern.h"
#include "peptide/peptide.h"

namespace {

void print_error(const PeptideError& e) {
  std::printf("error %d %zu %s\n", static_cast<int>(e.status), e.offset, e.message.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: python_reference PARAMS [SELECTION] COMMAND ARG...\n");
    return 2;
  }
  ptx::ConfigurationResult read = ptx::read_configuration(argv[1]);
  if (!read.ok()) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  ptx::Selection selection;
  int i = 2;
  for (; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--fixed") == 0) {
      selection.fixed.push_back(argv[i + 1]);
    } else if (std::strcmp(argv[i], "--variable") == 0) {
      selection.variable.push_back(argv[i + 1]);
    } else if (std::strcmp(argv[i], "--mode") == 0) {
      selection.mode = argv[i + 1];
    } else {
      break;
    }
  }
  ptx::ChemistryResult built = ptx::build_chemistry(*read.configuration, selection);
  if (!built.ok() || i >= argc) {
    std::fprintf(stderr, "cannot build the chemistry\n");
    return 1;
  }
  const ptx::Chemistry& chemistry = *built.chemistry;
  const std::string command = argv[i++];
  Peptide peptide;
  if (command == "mass" || command == "mz") {
    const int z = command == "mz" ? std::atoi(argv[i++]) : 0;
    for (; i < argc; ++i) {
      const PeptideError e = read_peptide(chemistry, argv[i], std::strlen(argv[i]), &peptide);
      if (!e.ok()) {
        print_error(e);
      } else if (z > 0) {
        std::printf("%a\n", peptide_mz(peptide_mass(peptide, false), z));
      } else {
        std::printf("%a %a\n", peptide_mass(peptide, false), peptide_mass(peptide, true));
      }
    }
  } else if (command == "fragments" && i + 2 < argc) {
    const std::string ions = argv[i];
    std::vector<int> charges;
    for (char* p = argv[i + 1]; *p != '\0';) {
      charges.push_back(static_cast<int>(std::strtol(p, &p, 10)));
      if (*p == ',') ++p;
    }
    const char* text = argv[i + 2];
    const PeptideError e = read_peptide(chemistry, text, std::strlen(text), &peptide);
    if (!e.ok()) {
      print_error(e);
      return 0;
    }
    std::vector<double> masses;
    for (char letter : ions) {
      IonType type;
      if (!ion_type_from_letter(letter, &type)) continue;
      fragment_masses(peptide, type, false, &masses);
      for (size_t k = 0; k < masses.size(); ++k) {
        for (int z : charges) std::printf("%c %zu %d %a\n", letter, k + 1, z, peptide_mz(masses[k], z));
      }
    }
  } else if (command == "formula") {
    for (; i < argc; ++i) {
      const ptx::FormulaMass m = ptx::formula_mass(chemistry, argv[i]);
      if (m.ok) {
        std::printf("%a %a\n", m.mono, m.average);
      } else {
        std::printf("error %zu %s\n", m.offset, m.message.c_str());
      }
    }
  } else if (command == "isotopes" && i + 1 < argc) {
    const IsotopePattern p = isotope_pattern(chemistry, argv[i + 1], std::strtod(argv[i], nullptr));
    if (!p.ok()) std::printf("error %d\n", static_cast<int>(p.error));
    for (const IsotopePeak& peak : p.peaks) {
      std::printf("%lld %a %a\n", static_cast<long long>(peak.peak), peak.mass, peak.abundance);
    }
  } else if (command == "composition" && i < argc) {
    const PeptideError e = read_peptide(chemistry, argv[i], std::strlen(argv[i]), &peptide);
    if (!e.ok()) {
      print_error(e);
    } else {
      std::printf("%s\n", composition_formula(chemistry, peptide_composition(peptide)).c_str());
    }
  } else {
    std::fprintf(stderr, "unknown command %s\n", command.c_str());
    return 2;
  }
  return 0;
}
