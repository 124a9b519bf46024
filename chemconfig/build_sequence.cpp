// The build sequence that ends a load. Of its three builds, only the modifications element is
// in place yet: the amino-acid table and the modification setup come with their own modules.
// Until then the place of the amino-acid build calls ensure_elements_loaded, as that build
// does when it weighs the residues, so that the element table is built inside the load (and,
// when a formula mass is the first request of the process, built twice: once here, nested,
// and once more by the outer build that started the load), and the status is 0.
#include "chemconfig/build_sequence.h"

#include "chemconfig/config_document.h"
#include "chemconfig/element_table.h"

int run_build_sequence(const char* const* fixed_names, int fixed_count,
                       const char* const* variable_names, int variable_count) {
  (void)fixed_names;
  (void)fixed_count;
  (void)variable_names;
  (void)variable_count;

  // The amino-acid table's place: its residue masses build the element table.
  ensure_elements_loaded();

  modificationsElement = configDocument.getElementsByTagName(L"modifications").item(0).asElement();

  // The modification setup's place: it will take the four list arguments and give the status,
  // clearing config_loaded when that status is negative.
  return 0;
}
