// Formula arithmetic: elemental formulas as text, as term lists, as element multiplier lists
// and as masses.
//
// Formula text: terms separated by single spaces. A term is an element symbol (a run of ASCII
// letters) directly followed by an optional decimal count, read only when the character after
// the symbol is a digit or '-'; without one the count is 1. Counts may be zero or negative; a
// count outside the 32-bit range is refused (below). The text ends at its NUL, at any character
// other than a single space after a term, or at a space that is its last character: 'C2,H4' is
// 'C2', 'C+2' is 'C1'.
//
// Every operation that takes counts from a text (parse_formula, the multiplier list and the
// masses) ends the process through fatal_error for a count outside the 32-bit range, with
// "\nThe count of the element SYMBOL is outside the range of a 32-bit count. The element was
// present in the formula: FORMULA." and the request to notify the server administrator (symbol
// and formula HTML-escaped); errno is left as it was.
#pragma once

#include <cstddef>

// Names the element file in the message for an undefined element. Empty at start; nothing in
// the library sets it.
extern const char* element_file_name;

// ---- Term lists ------------------------------------------------------------------------------

// Splits text into its terms: symbols[i] points into name_buffer, where the symbols are stored
// one after another, each NUL-terminated; counts[i] is the term's count. A term without letters
// is recorded with an empty symbol (' C2' gives ('', 1), ('C', 2)). Terms stay as written: a
// symbol written twice gives two terms. The caller provides room for every term and symbol;
// measure_formula says how much.
void parse_formula(const char* text, char* name_buffer, char** symbols, int* counts,
                   int* term_count);

// The room parse_formula needs for text: the number of terms and the characters of symbol text,
// one terminator per symbol included. Reads the text exactly as parse_formula does.
void measure_formula(const char* text, int* term_count, int* name_chars);

// The number of leading characters of text that the weighing (formula_to_multiplier_list,
// formula_to_numeric and the masses) reads, each symbol taken as defined once: the whole
// length when it reads all of it ('C2 H4 ' is read whole), 2 for 'C2,H4', 0 for '2C', 2 for
// 'C- H3' (a bare sign is the count 0 and ends the reading). Symbols are not looked up, and a
// count outside the 32-bit range is read whole (the weighing refuses it). The text weighs
// exactly what its first formula_read_length characters weigh.
size_t formula_read_length(const char* text);

// formula_read_length in the same reading that also looks up each symbol it reads: returns the
// read length, and sets *undefined to the offset of the first symbol read that the formula
// element list lacks, with *undefined_length its number of letters (0 when every symbol read is
// defined). The formula element list must be valid.
size_t formula_read_extent(const char* text, size_t* undefined, size_t* undefined_length);

// The terms of text as the weighing reads them (formula_read_length), in order: visit is called
// once for each term with letters, with its symbol (not NUL-terminated: length letters), its
// count and whether the count as written is outside the 32-bit range (the count is then 0).
// Returns formula_read_length(text). Symbols are not looked up, so no element table is needed;
// ends the process for nothing. The reader of the formula grammar for a caller that weighs
// against a table of its own, or checks a formula before the library weighs it.
struct FormulaTerm {
  const char* symbol;
  size_t length;
  int count;
  bool count_out_of_range;
};
using FormulaTermVisitor = void (*)(const FormulaTerm& term, void* context);
size_t formula_read_terms(const char* text, FormulaTermVisitor visit, void* context);

// formula_read_extent and formula_to_numeric in one reading, for a caller that checks a formula
// before it weighs it; ends the process for nothing. length, undefined and undefined_length are
// formula_read_extent's; out_of_range tells whether a count read (or the sum of a symbol's
// counts) is outside the 32-bit range; when neither a symbol is undefined nor a count out of
// range, mass is formula_to_numeric(text, values) to the last bit (0.0 otherwise). Where the
// table defines a symbol at several positions, the length follows the weighing's reading, which
// reads a count for each of them. The formula element list must be valid.
struct FormulaReading {
  size_t length;
  size_t undefined;
  size_t undefined_length;
  bool out_of_range;
  double mass;
};
FormulaReading formula_read_mass(const char* text, const double* values);

// ---- Element multiplier lists ----------------------------------------------------------------

// One count per element of the formula element list, in the table's order: entry i is the sum
// of the counts of the formula's terms that name element i ('C2 H4 C1' gives C 3, H 4), 0 where
// it names none. A fresh array from checked_calloc (tag "formula_to_multiplier_list") that the
// caller releases with checked_free; null when the table is empty. Symbols of any length are
// compared whole. The formula element list must be valid. Ends the process:
// - for a symbol the table does not define: the line "\n<BR>temp_element: SYMBOL" on the
//   library's output stream (get_output_stream), then fatal_error with the message naming the
//   symbol, element_file_name and the formula (the three HTML-escaped);
// - for a count outside the 32-bit range (above);
// - for a sum outside the 32-bit range: "\nThe sum of the counts of the element SYMBOL is outside
//   the range of a 32-bit count. The element was present in the formula: FORMULA." and the
//   closing request.
int* formula_to_multiplier_list(const char* formula);

// Sum over the elements i of the formula element list of (count of i) x values[i], added in
// table order; values holds one double per element. 0.0 for the empty formula. Fails as
// formula_to_multiplier_list does. Allocates nothing per call. Reads only the values of the
// elements the formula names, unless a value is not finite (then it is the list's NaN or
// infinity): for the list's own mass arrays that is known from when the formula module first saw
// them (the library changes them only by a new build, with new arrays, or by exchanging values
// between elements, swap_element_data); other arrays are looked at on every call.
double formula_to_numeric(const char* formula, const double* values);

// The element at which the weighing of text over values (formula_to_numeric's sum, added in
// table order) leaves the finite doubles: the position in the formula element list of the first
// term of the sum after which it is infinite or NaN (an element's value times its count beyond a
// double, or a sum that overflows there), -1 when the sum stays finite or the text is one the
// weighing refuses. An element the formula does not name can be at fault: 0 x infinity is NaN.
// Ends the process for nothing; the formula element list must be valid.
int formula_nonfinite_element(const char* text, const double* values);

// Makes the element table valid (ensure_elements_loaded), then weighs the formula with the
// monoisotopic or the average masses of the formula element list.
double formula_monoisotopic_mass(const char* formula);
double formula_average_mass(const char* formula);

// The library's mass-function setting: formula_monoisotopic_mass, from before main on. There is
// no setter.
using FormulaMassFunction = double (*)(const char* formula);
FormulaMassFunction get_mass_function();

// ---- Combination and printing ----------------------------------------------------------------

// The result buffer of combine_formulas and term_list_to_formula: one process-wide text of
// kFormulaResultSize characters, terminator included, overwritten by every call.
constexpr int kFormulaResultSize = 1000;

// The element-wise sum of a and b as formula text: the terms of a in a's order, each increased
// by the counts of b's terms with the same symbol (case-sensitive; only the first such term of
// a), then b's remaining terms in b's order; terms whose count is 0 are left out. Symbols need
// not be defined in the element table. Operands of any number of terms are taken; a result
// longer than the buffer ends the process with a fatal error. Returns the result buffer.
const char* combine_formulas(const char* a, const char* b);

// Prints a term list as formula text: "SYMBOLCOUNT" for every term whose count is not 0,
// separated by single spaces ('C2 O1'). Returns the result buffer; a text that would not fit in
// it ends the process with a fatal error.
const char* term_list_to_formula(int term_count, const int* counts, const char* const* symbols);
