// The OpenMS comparison for pxchem mass: reads formulas in the library's text form, one a line,
// and prints EmpiricalFormula(text).getMonoWeight() for each, one "%.10f" line each. OpenMS
// writes a formula without spaces, so they are dropped first.
// Usage: openms_formula_mass FILE
#include <OpenMS/CHEMISTRY/EmpiricalFormula.h>
#include <OpenMS/DATASTRUCTURES/String.h>

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::ifstream in(argv[1]);
  std::string line, text;
  while (std::getline(in, line)) {
    text.clear();
    for (char c : line) {
      if (c != ' ') text += c;
    }
    std::printf("%.10f\n", OpenMS::EmpiricalFormula(OpenMS::String(text)).getMonoWeight());
  }
  return 0;
}
