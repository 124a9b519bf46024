// One input of a build: a configuration text, the settings and modification lists the process
// puts, and the call that comes first. Decoded from any bytes, for the differential fuzz target
// and the replays of its corpus; nothing here uses the library.
//
// Settings lines "key=value" come first, up to a line "%%"; what follows is the pxconfig.xml
// text. Without a "%%" line the whole input is the configuration, with the default settings and
// load_configuration called first with empty lists. Keys:
//   fixed=NAME, variable=NAME       one modification name each, in list order (repeatable)
//   program=ID                      put_program_id (no program is named without it)
//   mode= enzyme= user_aa= cys_mod= put_search_mode, put_enzyme, put_user_aa, put_cys_mod
//   n_term_name= n_term_formula=    put_n_term (c_term_name=, c_term_formula=: put_c_term)
//   lowercase_hydrogen=1            load_configuration's flag
//   first=load|formula|accessor     the first call: load_configuration with the lists, a
//                                   formula mass (formula_monoisotopic_mass("H")), or a residue
//                                   accessor (get_aa_composition('A')); load_configuration with
//                                   the lists follows the other two
// Lines with another key, or without '=', are ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ptxtest {

enum class FirstCall { kLoad, kFormulaMass, kAccessor };

// What the process puts before its first call, each only when the input gives it.
struct ProcessSettings {
  std::optional<std::string> program, mode, enzyme, user_aa, cys_mod;
  std::optional<std::string> n_term_name, n_term_formula, c_term_name, c_term_formula;
};

struct BuildInput {
  std::string configuration;  // the pxconfig.xml text
  ProcessSettings settings;
  std::vector<std::string> fixed, variable;
  bool lowercase_hydrogen = false;
  FirstCall first = FirstCall::kLoad;
};

BuildInput decode_build_input(const uint8_t* data, size_t size);

// A directory of its own below /tmp, removed with everything in it when the object ends.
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

}  // namespace ptxtest
