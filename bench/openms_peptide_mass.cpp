// The OpenMS comparison for pxchem peptide: prints AASequence::fromString(seq).getMonoWeight()
// for each peptide of the file, one "%.10f" line each.
// Usage: openms_peptide_mass FILE
#include <OpenMS/CHEMISTRY/AASequence.h>
#include <OpenMS/DATASTRUCTURES/String.h>

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::ifstream in(argv[1]);
  std::string line;
  while (std::getline(in, line)) {
    std::printf("%.10f\n", OpenMS::AASequence::fromString(OpenMS::String(line)).getMonoWeight());
  }
  return 0;
}
