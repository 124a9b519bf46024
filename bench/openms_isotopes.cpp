// The OpenMS comparison for pxchem isotopes: reads lines "FORMULA<TAB>K" (a formula in the
// library's text form and the number of peaks pxchem lists for it) and prints the first K peaks
// of CoarseIsotopePatternGenerator's pattern of EmpiricalFormula(text), one line a peak as
// pxchem writes them: the formula, the peak number, "%.10f" mass and "%.10e" abundance. OpenMS
// writes a formula without spaces, so they are dropped first.
// Usage: openms_isotopes FILE
#include <OpenMS/CHEMISTRY/EmpiricalFormula.h>
#include <OpenMS/CHEMISTRY/ISOTOPEDISTRIBUTION/CoarseIsotopePatternGenerator.h>
#include <OpenMS/CHEMISTRY/ISOTOPEDISTRIBUTION/IsotopeDistribution.h>
#include <OpenMS/DATASTRUCTURES/String.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::ifstream in(argv[1]);
  std::string line, text;
  OpenMS::CoarseIsotopePatternGenerator generator;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) return 1;
    const std::string formula = line.substr(0, tab);
    text.clear();
    for (char c : formula) {
      if (c != ' ') text += c;
    }
    generator.setMaxIsotope(std::strtoul(line.c_str() + tab + 1, nullptr, 10));
    const OpenMS::IsotopeDistribution pattern =
        generator.run(OpenMS::EmpiricalFormula(OpenMS::String(text)));
    size_t peak = 0;
    for (const auto& p : pattern) {
      std::printf("%s\t%zu\t%.10f\t%.10e\n", formula.c_str(), peak++, p.getMZ(), p.getIntensity());
    }
  }
  return 0;
}
