// The value build against the process build: one input (a configuration text, the settings and
// modification lists, and the call that comes first) built by ptx::build_chemistry in this
// process and by the process interface in a child, and the two outcomes compared. Shared by
// the differential fuzz target and the corpus replay test; nothing here uses GoogleTest.
//
// An input is any bytes. Settings lines "key=value" come first, up to a line "%%"; what follows
// is the pxconfig.xml text. Without a "%%" line the whole input is the configuration, with the
// default settings and load_configuration called first with empty lists. Keys:
//   fixed=NAME, variable=NAME       one modification name each, in list order (repeatable)
//   program=ID                      put_program_id (no program is named without it)
//   mode= enzyme= user_aa= cys_mod= put_search_mode, put_enzyme, put_user_aa, put_cys_mod
//   n_term_name= n_term_formula=    put_n_term (c_term_name=, c_term_formula=: put_c_term)
//   lowercase_hydrogen=1            load_configuration's flag
//   first=load|formula|accessor     the first call: load_configuration with the lists, a
//                                   formula mass (formula_monoisotopic_mass("H")), or a residue
//                                   accessor (get_aa_composition('A')); load_configuration with
//                                   the lists follows the other two
// Lines with another key, or without '=', are ignored. A setting the input does not give is
// not put in the child; the selection then holds the library's default.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "chemistry/chemistry.h"

namespace ptxtest {

enum class FirstCall { kLoad, kFormulaMass, kAccessor };

// What the child puts before its first call, each only when the input gives it.
struct ProcessSettings {
  std::optional<std::string> program, mode, enzyme, user_aa, cys_mod;
  std::optional<std::string> n_term_name, n_term_formula, c_term_name, c_term_formula;
};

struct BuildInput {
  std::string configuration;  // the pxconfig.xml text
  ProcessSettings settings;
  // The selection the settings and lists make (put_n_term keeps the formula for an empty one).
  ptx::Selection selection;
  FirstCall first = FirstCall::kLoad;
};

BuildInput decode_build_input(const uint8_t* data, size_t size);

// A directory of its own below /tmp, removed with everything in it when the object ends: the
// child loads "<path>/pxconfig.xml" from it, and the value build takes its path as the
// configuration's name, so that both name the same file in their messages.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Builds input both ways, the child's configuration written into dir, and compares:
// - a value build stopped by a fatal finding (reading the text included): the child exits
//   with status 1 having written exactly the finding's output_before, the error banner and
//   its parts_message;
// - stopped by a document error: the child's first call raises ConfigDocumentError with the
//   finding's status, having written nothing;
// - a clean build: the child exits with status 0, and its residue table, terminal groups,
//   variable terminal masses and element table are the chemistry's.
// A formula mass or accessor called first loads with empty lists (the load with the lists
// that follows does nothing); the value build they are compared with has empty lists too, and
// the first call itself is made over the built chemistry. Returns "" when the builds agree,
// otherwise what differs.
std::string build_disagreement(const BuildInput& input, const ScratchDir& dir);

}  // namespace ptxtest
