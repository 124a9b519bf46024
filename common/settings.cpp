#include "common/settings.h"

#include <vector>

#include "chemistry/state.h"
#include "common/fatal_error.h"

using chemistry_state::st;

const char* params_dir = "msparams_ptx\\";

// The settings of the process; a value build has its own (chemistry/state.h).
namespace chemistry_state::process {
const char* program_id = nullptr;
const char* user_aa = "";
const char* enzyme = "Trypsin";
const char* cys_mod = "unmodified";
const char* search_mode = "identity";
const char* n_term_name = "Hydrogen";
const char* n_term_formula = "H";
const char* c_term_name = "Free Acid";
const char* c_term_formula = "O H";
}  // namespace chemistry_state::process

const char* get_program_id() { return st().program_id; }
const char* get_user_aa() { return st().user_aa; }
const char* get_enzyme() { return st().enzyme; }
const char* get_cys_mod() { return st().cys_mod; }
const char* get_search_mode() { return st().search_mode; }
const char* get_n_term() { return st().n_term_name; }
const char* get_c_term() { return st().c_term_name; }
const char* get_n_term_formula() { return st().n_term_formula; }
const char* get_c_term_formula() { return st().c_term_formula; }

// Every copy a setter made: never released (a caller may still hold an earlier value), and
// kept reachable here after a later call replaced it. This list is never destroyed.
static std::vector<char*>* const kept_copies = new std::vector<char*>;

// A copy of text in memory the library keeps for the rest of the process.
static char* kept_copy(const char* text, const char* tag) {
  char* copy = checked_strdup(text, tag);
  // A value build's copies are its own, released with it.
  if (st().process) kept_copies->push_back(copy);
  return copy;
}

static void put_term(const char** name_setting, const char** formula_setting, const char* name,
                     const char* formula, const char* tag) {
  if (name != nullptr) *name_setting = kept_copy(name, tag);
  if (formula != nullptr && formula[0] != '\0') *formula_setting = kept_copy(formula, tag);
}

void put_n_term(const char* name, const char* formula) {
  put_term(&st().n_term_name, &st().n_term_formula, name, formula, "put_n_term");
}

void put_c_term(const char* name, const char* formula) {
  put_term(&st().c_term_name, &st().c_term_formula, name, formula, "put_c_term");
}

void put_cys_mod(const char* text) {
  if (text != nullptr) st().cys_mod = text;
}

void put_params_dir(const char* dir) {
  if (dir != nullptr) st().params_dir = kept_copy(dir, "put_params_dir");
}

void put_program_id(const char* id) {
  st().program_id = id != nullptr ? kept_copy(id, "put_program_id") : nullptr;
}

void put_user_aa(const char* composition) {
  if (composition != nullptr) st().user_aa = kept_copy(composition, "put_user_aa");
}

void put_enzyme(const char* name) {
  if (name != nullptr) st().enzyme = kept_copy(name, "put_enzyme");
}

void put_search_mode(const char* mode) {
  if (mode != nullptr) st().search_mode = kept_copy(mode, "put_search_mode");
}
