// Writes the digestion benchmark's FASTA file: N generated proteins (bench/proteome_generator.h)
// with UniProt headers, 60 residues a line.
// Usage: make_proteome N > proteome.fasta
#include <cstdio>
#include <cstdlib>
#include <string>

#include "proteome_generator.h"

int main(int argc, char** argv) {
  const long n = argc > 1 ? std::atol(argv[1]) : 20000;
  bench_proteome::Generator generator;
  std::string accession, sequence;
  for (long i = 0; i < n; ++i) {
    generator.next_protein(&accession, &sequence);
    std::printf(">sp|%s|GEN%ld_BENCH Generated protein %ld OS=Benchmark\n", accession.c_str(), i + 1,
                i + 1);
    for (size_t k = 0; k < sequence.size(); k += 60) {
      std::printf("%.*s\n", static_cast<int>(sequence.size() - k < 60 ? sequence.size() - k : 60),
                  sequence.c_str() + k);
    }
  }
  return 0;
}
