// The value build against the process build: one input (support/build_input.h) built by
// ptx::build_chemistry in this process and through the process interface in a child
// (support/process_build.h), and the two outcomes compared. Shared by the differential fuzz
// target and the corpus replay test; nothing here uses GoogleTest.
#pragma once

#include <string>

#include "chemistry/chemistry.h"
#include "support/build_input.h"

namespace ptxtest {

// The selection the input's settings and lists make in the process: a setting it does not
// give holds the library's default, and put_n_term and put_c_term keep the formula in force
// for an empty one.
ptx::Selection selection_of(const BuildInput& input);

// Builds input both ways, the child's configuration written into dir (whose path the value
// build takes as the configuration's name, so that both name the same file), and compares:
// - a value build stopped by a fatal finding (reading the text included): the child exits
//   with status 1 having written exactly the finding's output_before, the error banner and
//   its process_message;
// - stopped by a document error: the child raises ConfigDocumentError with the finding's
//   status, having written nothing;
// - a clean build: the child exits with status 0, and its tables are the chemistry's.
// A formula mass or accessor called first loads with empty lists and no flag (the load with
// the lists that follows does nothing): the value build it is compared with has none either,
// and the first call itself is made over the built chemistry. Returns "" when the builds agree,
// otherwise what differs.
std::string build_disagreement(const BuildInput& input, const ScratchDir& dir);

}  // namespace ptxtest
