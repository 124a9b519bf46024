// The element table: the elements of the configuration's <elements> section with their
// isotopes and the monoisotopic, nominal and average masses derived from them. Built once,
// on first use, and published to the formula arithmetic as the formula element list.
#pragma once

// The builder's own references (the table proper); swap_element_data works on these.
extern int element_count;
extern char** element_symbols;        // owned copies; every element has a non-empty symbol
extern int* element_valency;
extern int* isotope_count;
extern double** isotope_mass;         // per element, isotope_count[i] masses in document order
extern double** isotope_abundance;    // per element, isotope_count[i] abundances
extern double* monoisotopic_mass;     // mass of the first isotope
extern double* nominal_mass;          // monoisotopic mass rounded, halves upward
extern double* average_mass;          // sum of abundance x mass over the isotopes

// The formula arithmetic's set of references to the same arrays, filled by
// ensure_elements_loaded from the builder's results.
struct FormulaElementList {
  int count;
  char** symbols;
  int* valency;
  int* isotope_count;
  double** isotope_mass;
  double** isotope_abundance;
  double* monoisotopic_mass;
  double* nominal_mass;
  double* average_mass;
};
extern FormulaElementList formula_elements;

extern int elements_loaded;          // set by ensure_elements_loaded after a build; never cleared
extern const char* hydrogen_symbol;  // "H", or "h" when a build ran with lowercase_hydrogen set
extern char lowercase_hydrogen;      // set by the loader from its arguments

// Builds the table from the configuration document, loading the configuration first when it
// is not loaded, and stores the count and the eight arrays through the nine destinations.
// Returns 0.
// A table that would weigh formulas wrongly ends the process with a fatal message naming the
// place (from 1) in the section: an element without a symbol or without an isotope, a symbol
// defined twice, an isotope whose mass is absent, blank, not a number, not finite or not above
// 0, or whose abundance is not a number, not finite or below 0 (an absent abundance reads 0).
// An absent valency reads 0.
int initialise_mass_calculations(char*** symbols, int* count, int** valency, int** isotopes,
                                 double*** masses, double*** abundances, double** mono,
                                 double** nominal, double** average);

// Makes the formula element list valid, building the table once; a table the build refuses
// ends the process there. Every formula operation that needs the table calls it first.
void ensure_elements_loaded();

// Exchanges all per-element data but the symbols of the elements name1 and name2. Returns 0,
// or -1 (changing nothing) when either is not found, the names are the same, or the table is empty.
int swap_element_data(const char* name1, const char* name2);
