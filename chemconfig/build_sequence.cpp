// The build sequence that ends a load: the amino-acid table (whose residue masses build the
// element table on the way), the modifications element, and the modification setup with the
// caller's selection.
#include "chemconfig/build_sequence.h"

#include "chemconfig/config_document.h"
#include "chemistry/default_chemistry.h"
#include "chemistry/state.h"
#include "modifications/modification_setup.h"
#include "modifications/modifications.h"
#include "residues/amino_acids.h"

using chemistry_state::st;

void run_build_sequence(const char* const* fixed_names, int fixed_count,
                        const char* const* variable_names, int variable_count) {
  const bool process = st().process;
  if (process) {
    ptx::note_process_build_started(fixed_names, fixed_count, variable_names, variable_count);
  }
  InitAminoAcids();
  st().modificationsElement =
      st().configDocument.getElementsByTagName(L"modifications").item(0).asElement();
  // The setup returns 0 in every case that comes back here, so the load stays made.
  InitializeModifications(fixed_names, fixed_count, variable_names, variable_count);
  if (process) ptx::note_process_build_finished();
}
