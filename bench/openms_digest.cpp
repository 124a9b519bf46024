// The OpenMS comparison for pxchem digest: the proteins of a FASTA file (FASTAFile::load) digested
// by ProteaseDigestion with Trypsin and 2 missed cleavages, each peptide printed as
// "ACCESSION<TAB>SEQUENCE<TAB>%.10f" with its monoisotopic mass (AASequence::getMonoWeight).
// Usage: openms_digest FILE
#include <OpenMS/CHEMISTRY/AASequence.h>
#include <OpenMS/CHEMISTRY/ProteaseDigestion.h>
#include <OpenMS/DATASTRUCTURES/String.h>
#include <OpenMS/FORMAT/FASTAFile.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::vector<OpenMS::FASTAFile::FASTAEntry> entries;
  OpenMS::FASTAFile().load(argv[1], entries);
  OpenMS::ProteaseDigestion digestion;
  digestion.setEnzyme("Trypsin");
  digestion.setMissedCleavages(2);
  std::vector<OpenMS::AASequence> peptides;
  for (const OpenMS::FASTAFile::FASTAEntry& entry : entries) {
    // The accession as pxchem reads a UniProt header: the field between the bars.
    std::string accession = entry.identifier;
    const size_t bar = accession.find('|');
    if (bar != std::string::npos) {
      const size_t next = accession.find('|', bar + 1);
      accession = accession.substr(bar + 1, next == std::string::npos ? next : next - bar - 1);
    }
    peptides.clear();
    digestion.digest(OpenMS::AASequence::fromString(entry.sequence), peptides);
    for (const OpenMS::AASequence& p : peptides) {
      std::printf("%s\t%s\t%.10f\n", accession.c_str(), p.toUnmodifiedString().c_str(),
                  p.getMonoWeight());
    }
  }
  return 0;
}
