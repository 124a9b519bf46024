// What is wrong with a formula the library's weighing would read only in part or refuse, found
// without weighing it (so without a fatal error), and how a message says it. The lint rules
// describe the formulas of a configuration with it, pxchem its refusals. Every function here is
// a pure function of its arguments, safe from several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ptx {

struct FormulaProblem {
  enum Kind { kNone, kReadInPart, kUndefinedElement, kCountOutOfRange, kSumOutOfRange };
  Kind kind = kNone;
  size_t stop = 0;      // kReadInPart: the characters read, so the index where reading stops
  std::string symbol;   // kUndefinedElement: the first symbol the table lacks; kCountOutOfRange
                        // and kSumOutOfRange: the symbol whose count (or sum) the weighing refuses
};

// What the library's weighing refuses in the counts of a formula, found without weighing it (so
// without its fatal error, and without an element table): the first term read whose count is
// outside the 32-bit range (kCountOutOfRange), or whose symbol's counts so far sum outside it
// (kSumOutOfRange); kNone otherwise. Symbols are told apart as written.
FormulaProblem count_problem(const char* text);

// The symbols of the terms the library's weighing reads (formula_read_terms), in order: for a
// text it reads whole, every run of letters (A-Z, a-z) is one symbol ("CH4" names 'CH').
std::vector<std::string> formula_symbols(const std::string& text);

// One character for a message: ',' quoted, or "a tab", "a NUL byte", "a space", "byte 0xA0".
std::string describe_char(char c);

// What is wrong, for a message: "reading stops at position 3, at ','; only 'C2' is weighed",
// "names the element 'Xx', which the element table lacks", "the count of the element 'C' is
// outside the range of a 32-bit count" or "the sum of the counts of the element 'C' is outside
// the range of a 32-bit count". Positions count from 1; "" for kNone.
std::string describe(const FormulaProblem& problem, const char* text);

// An element of a table as the hints need it: its symbol and monoisotopic mass.
struct ElementEntry {
  std::string symbol;
  double mass;
};

// The hint for a formula the library refuses, starting with "; ", or "" when none applies:
// terms written together ("C6H12O6", or "CH4", whose 'CH' the table lacks: "; terms are
// separated by spaces: 'C6 H12 O6'"), or a term that starts with a digit ("13C6": an isotope
// has its own symbol in the element table, and the table's symbols for that element's
// isotopes, such as Cx, are listed). text holds length bytes, NUL-terminated at text[length].
std::string formula_hint(const char* text, size_t length, const FormulaProblem& problem,
                         const std::vector<ElementEntry>& table);

// A formula written compactly, as other tools write it ("C6H12O6", "H2O", "CH4"), read over the
// symbols of table: at each place the longest symbol of the table written there, with no going
// back ("Co" over a table without it is C and then 'o', which is refused), then its count: an
// optional '-' and decimal digits, 1 without them. A symbol written twice counts twice ("CH3CH3"
// is C2 H6). Refused, with the index where reading stops: anything that starts no symbol of the
// table (a space, a parenthesis, '+', a digit where a symbol belongs, so a leading one), a '-'
// without digits, and a count or a symbol's sum outside the 32-bit range. text holds length
// bytes; an empty text is refused.
struct CompactFormula {
  bool ok = false;
  std::string formula;  // when ok, in the library's form: "C6 H12 O6", each symbol once with
                        // its counts summed, in the order the symbols first appear
  size_t stop = 0;      // when not ok: the index where reading stops
};
CompactFormula read_compact_formula(const char* text, size_t length,
                                    const std::vector<ElementEntry>& table);

// The same reading over one table, prepared once for many formulas (read_compact_formula
// prepares the table on every call): the symbols grouped by their first byte, the longest
// first. It keeps a copy of the table's symbols, so the table may go.
class CompactFormulaReader {
 public:
  explicit CompactFormulaReader(const std::vector<ElementEntry>& table);

  // As read_compact_formula over the table.
  CompactFormula read(const char* text, size_t length) const;

  // One symbol of a reading: the position of its entry in the table and its counts summed.
  struct Term {
    size_t entry;
    int32_t count;
  };
  // The same reading without writing the formula: its terms, each symbol once, in the order
  // the symbols first appear. False when refused, with *stop the index where reading stops
  // (as CompactFormula::stop); terms is then unspecified.
  // When written is given, *written is the number of terms as written ("CH3CH3": 4).
  bool read_terms(const char* text, size_t length, std::vector<Term>* terms, size_t* stop,
                  size_t* written = nullptr) const;

  // Whether every symbol of the table is letters alone (A-Z, a-z), as an element table's are.
  bool letter_symbols() const { return letter_symbols_; }

  // The symbol of a term's entry.
  const std::string& symbol(size_t entry) const { return symbols_[entry]; }

  // The library's form of terms read by read_terms: "C6 H12 O6", in their order.
  std::string form(const std::vector<Term>& terms) const;

 private:
  // A symbol that a byte starts: its entry, and where its bytes after the first are in rest_.
  struct Candidate {
    size_t entry;
    size_t rest;
    size_t length;  // of the whole symbol
  };
  std::vector<std::string> symbols_;
  std::string rest_;
  // The candidates of byte b are candidates_[first_[b]] to candidates_[first_[b + 1]], the
  // longest first and, of one length, in table order.
  std::vector<Candidate> candidates_;
  std::vector<size_t> first_;
  // The symbols of one and two bytes looked up directly, as most are: by a byte, 1 + the entry
  // of its one-byte symbol (0: none); by two bytes (first x 256 + second), 1 + the entry of
  // their symbol, with kLonger set when a longer symbol starts with them (then the candidates
  // are tried in turn).
  static constexpr uint32_t kLonger = uint32_t{1} << 31;
  bool letter_symbols_ = true;
  std::vector<uint32_t> one_;
  std::vector<uint32_t> two_;
};

// What makes the weighing of text over values (one double per element of the element table in
// force) infinite or NaN, naming the element the library finds at fault (formula_nonfinite_element):
// "its monoisotopic mass is beyond a double: the element table's 'C' weighs 1e+308 an atom (2 in
// the formula)". kind names the mass ("monoisotopic", "average"). The element table must be
// built; the text must be one the weighing reads whole.
std::string describe_nonfinite_mass(const char* text, const double* values, const char* kind);

}  // namespace ptx
