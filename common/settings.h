// The library's process-wide chemistry settings, with their compiled-in defaults.
#pragma once

// The parameters directory, "msparams_ptx\\" by default; the configuration file is
// "<params_dir>/pxconfig.xml", relative to the working directory. Read directly.
extern const char* params_dir;

// Accessors: the current value, without a copy; the caller must not change or free it.
const char* get_program_id();   // null until a program names itself
const char* get_user_aa();      // ""
const char* get_enzyme();       // "Trypsin"
const char* get_cys_mod();      // "unmodified"
const char* get_search_mode();  // "identity"
const char* get_n_term();       // "Hydrogen"
const char* get_c_term();       // "Free Acid"
const char* get_n_term_formula();  // "H": the N-terminal group's formula
const char* get_c_term_formula();  // "O H": the C-terminal group's formula

// Terminal groups: copies name and, when not null or empty, formula (each copy allocated under
// the tag "put_n_term" or "put_c_term"; earlier copies stay allocated). A null name keeps the
// current name.
void put_n_term(const char* name, const char* formula);
void put_c_term(const char* name, const char* formula);
// Takes over text as the cysteine modification name (no copy); null keeps the current name.
void put_cys_mod(const char* text);

// Setters for the suite's programs, tools and tests; each keeps a copy of its argument, under
// a tag named after the setter. A null argument keeps the current value, except for
// put_program_id, where null means that no program is named.
void put_params_dir(const char* dir);
void put_program_id(const char* id);
void put_user_aa(const char* composition);
void put_enzyme(const char* enzyme);
void put_search_mode(const char* mode);
