// What pxchem digest and candidates share: the digest options, the proteins (--fasta or
// sequences on the command line) and the chemistry the selection gives.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "digestion/digestion.h"
#include "tools/options.h"

namespace pxchem {

// The digest options' specs: --rule, --missed, --semi, --nonspecific, --min-length,
// --max-length, --min-mass, --max-mass, --keep-met (--enzyme is the selection's).
extern const std::vector<OptionSpec> kDigestOptions;

// The options read: the enzyme is the selection's (--enzyme, Trypsin by default) unless
// --rule gives a rule; a value that is not a whole number (or a mass that is not a number of 0
// or more), --semi with --nonspecific and --enzyme with --rule are UsageErrors naming the
// option.
ptx::DigestOptions digest_options(const ParsedOptions& options);

// A whole number of 0 or more for option: a UsageError otherwise.
long whole_number(const std::string& text, const char* option);

// The proteins of --fasta PATH (a plain or gzip file): its problems printed as warnings (the
// protein left out), refusals under --strict; a file that cannot be read is an InputError. With
// operands instead, each operand is a protein named by its number, its letters checked as a
// FASTA sequence's (a bad one is an InputError). Both, or neither, is a UsageError.
std::vector<ptx::Protein> read_proteins(const ParsedOptions& options, const char* command,
                                        bool operands_allowed);

// The chemistry of the selection as a value, built from the configuration the library loaded
// (after load_with_selection, which refused and warned of what the selection does): its plan
// holds the variants in full, which the candidate index reads.
std::shared_ptr<const ptx::Chemistry> loaded_chemistry(const Selection& selection);

}  // namespace pxchem
