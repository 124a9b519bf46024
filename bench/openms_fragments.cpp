// The OpenMS comparison for pxchem fragments: TheoreticalSpectrumGenerator's b and y ions at 1+
// and 2+ (b1 included; no losses, precursor peaks or meta data) of each peptide of the
// file, every peak printed as one "%.10f" line.
// Usage: openms_fragments FILE
#include <OpenMS/CHEMISTRY/AASequence.h>
#include <OpenMS/CHEMISTRY/TheoreticalSpectrumGenerator.h>
#include <OpenMS/DATASTRUCTURES/Param.h>
#include <OpenMS/DATASTRUCTURES/String.h>
#include <OpenMS/KERNEL/MSSpectrum.h>

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  OpenMS::TheoreticalSpectrumGenerator generator;
  OpenMS::Param p = generator.getParameters();
  p.setValue("add_b_ions", "true");
  p.setValue("add_y_ions", "true");
  p.setValue("add_first_prefix_ion", "true");
  p.setValue("add_losses", "false");
  p.setValue("add_precursor_peaks", "false");
  p.setValue("add_metainfo", "false");
  generator.setParameters(p);
  std::ifstream in(argv[1]);
  std::string line;
  OpenMS::PeakSpectrum spectrum;
  while (std::getline(in, line)) {
    spectrum.clear(true);
    generator.getSpectrum(spectrum, OpenMS::AASequence::fromString(OpenMS::String(line)), 1, 2);
    for (const OpenMS::Peak1D& peak : spectrum) std::printf("%.10f\n", peak.getMZ());
  }
  return 0;
}
