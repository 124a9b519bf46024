// The build sequence that ends a load: the amino-acid table (whose residue masses build the
// element table on the way), the modifications element, and the modification setup with the
// caller's selection.
#include "chemconfig/build_sequence.h"

#include "chemconfig/config_document.h"
#include "chemconfig/config_loader.h"
#include "residues/amino_acids.h"

int run_build_sequence(const char* const* fixed_names, int fixed_count,
                       const char* const* variable_names, int variable_count) {
  (void)fixed_names;
  (void)fixed_count;
  (void)variable_names;
  (void)variable_count;

  InitAminoAcids();

  modificationsElement = configDocument.getElementsByTagName(L"modifications").item(0).asElement();

  // The modification setup's place: it will take the four list arguments and give the status,
  // clearing config_loaded when that status is negative.
  return 0;
}
