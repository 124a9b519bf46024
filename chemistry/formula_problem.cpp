// Formula problems found without weighing, and their words.
#include "chemistry/formula_problem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "chemistry/state.h"
#include "common/fatal_error.h"

#include "common/text_conversion.h"
#include "formula/formula.h"

namespace ptx {

namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Isotopes of one element lie within a few mass units of its lightest form; symbols such as
// Cl or Ca, which also start with C, lie far from C.
constexpr double kIsotopeReach = 4.5;

// The text with a space before each capital letter that follows a letter or digit: "C6H12O6"
// as "C6 H12 O6".
std::string separated_terms(const char* text, size_t length) {
  std::string separated;
  for (size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (i > 0 && c >= 'A' && c <= 'Z' && text[i - 1] != ' ') separated += ' ';
    separated += c;
  }
  return separated;
}

// Whether every symbol of a formula that reads whole is in the table.
bool symbols_defined(const std::string& formula, const std::vector<ElementEntry>& table) {
  for (const std::string& symbol : formula_symbols(formula)) {
    bool found = false;
    for (const ElementEntry& e : table) found = found || e.symbol == symbol;
    if (!found) return false;
  }
  return true;
}

// "; terms are separated by spaces: 'C6 H12 O6'" for terms written together: reading stopped
// at a letter right after a term ("C6H12O6"), or the letters of two symbols read as one
// ("CH4" names 'CH'), when the separated text reads whole with known symbols.
std::string separation_hint(const char* text, size_t length, const FormulaProblem& problem,
                            const std::vector<ElementEntry>& table) {
  if (problem.kind == FormulaProblem::kReadInPart) {
    const size_t stop = problem.stop;
    if (stop == 0 || !is_letter(text[stop]) || text[stop - 1] == ' ') return "";
  } else if (problem.symbol.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1) == std::string::npos) {
    return "";
  }
  const std::string separated = separated_terms(text, length);
  if (formula_read_length(separated.c_str()) < separated.size()) return "";
  if (problem.kind == FormulaProblem::kUndefinedElement && !symbols_defined(separated, table)) {
    return "";
  }
  return "; terms are separated by spaces: '" + printable_text(separated) + "'";
}

// For a term that starts with a digit, such as 13C6: the isotope symbols of the element named
// after the digits.
std::string isotope_hint(const char* text, size_t length, size_t stop,
                         const std::vector<ElementEntry>& table) {
  if (!is_digit(text[stop]) || (stop > 0 && text[stop - 1] != ' ')) return "";
  size_t p = stop;
  while (p < length && is_digit(text[p])) ++p;
  size_t end = p;
  while (end < length && is_letter(text[end])) ++end;
  std::string hint = "; a term starts with its element's symbol, and an isotope has its own "
                     "symbol in the element table";
  if (end == p) return hint;
  const std::string element(text + p, end - p);
  const ElementEntry* base = nullptr;
  for (const ElementEntry& e : table) {
    if (e.symbol == element) {
      base = &e;
      break;
    }
  }
  if (base == nullptr) return hint;
  std::string symbols;
  for (const ElementEntry& e : table) {
    if (&e == base || e.symbol.compare(0, element.size(), element) != 0) continue;
    if (std::fabs(e.mass - base->mass) > kIsotopeReach) continue;
    symbols += (symbols.empty() ? "" : ", ") + printable_text(e.symbol);
  }
  if (symbols.empty()) return hint + " (the table has none for " + printable_text(element) + ")";
  return hint + " (for " + printable_text(element) + ": " + symbols + ")";
}

}  // namespace

FormulaProblem count_problem(const char* text) {
  struct Sums {
    std::map<std::string, int64_t> of;  // each symbol's counts so far
    FormulaProblem problem;
  } sums;
  formula_read_terms(
      text,
      [](const FormulaTerm& term, void* context) {
        Sums& s = *static_cast<Sums*>(context);
        if (s.problem.kind != FormulaProblem::kNone) return;
        std::string symbol(term.symbol, term.length);
        int64_t& sum = s.of[symbol];
        sum += term.count;
        if (term.count_out_of_range) {
          s.problem.kind = FormulaProblem::kCountOutOfRange;
        } else if (sum < INT32_MIN || sum > INT32_MAX) {
          s.problem.kind = FormulaProblem::kSumOutOfRange;
        } else {
          return;
        }
        s.problem.symbol = std::move(symbol);
      },
      &sums);
  return sums.problem;
}

std::vector<std::string> formula_symbols(const std::string& text) {
  std::vector<std::string> symbols;
  formula_read_terms(
      text.c_str(),
      [](const FormulaTerm& term, void* context) {
        static_cast<std::vector<std::string>*>(context)->emplace_back(term.symbol, term.length);
      },
      &symbols);
  return symbols;
}

std::string describe_char(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (c == '\t') return "a tab";
  if (c == '\0') return "a NUL byte";
  if (c == ' ') return "a space";
  if (u > 0x20 && u < 0x7F) return std::string("'") + c + "'";
  char text[16];
  std::snprintf(text, sizeof text, "byte 0x%02X", u);
  return text;
}

std::string describe(const FormulaProblem& problem, const char* text) {
  switch (problem.kind) {
    case FormulaProblem::kReadInPart:
      return "reading stops at position " + std::to_string(problem.stop + 1) + ", at " +
             describe_char(text[problem.stop]) + "; only '" + printable_text(text, problem.stop) +
             "' is weighed";
    case FormulaProblem::kUndefinedElement:
      return "names the element '" + printable_text(problem.symbol) +
             "', which the element table lacks";
    case FormulaProblem::kCountOutOfRange:
      return "the count of the element '" + printable_text(problem.symbol) +
             "' is outside the range of a 32-bit count";
    case FormulaProblem::kSumOutOfRange:
      return "the sum of the counts of the element '" + printable_text(problem.symbol) +
             "' is outside the range of a 32-bit count";
    case FormulaProblem::kNone:
      break;
  }
  return "";
}

std::string formula_hint(const char* text, size_t length, const FormulaProblem& problem,
                         const std::vector<ElementEntry>& table) {
  if (problem.kind == FormulaProblem::kUndefinedElement) {
    return separation_hint(text, length, problem, table);
  }
  if (problem.kind != FormulaProblem::kReadInPart || problem.stop >= length) return "";
  const std::string separated = separation_hint(text, length, problem, table);
  if (!separated.empty()) return separated;
  return isotope_hint(text, length, problem.stop, table);
}

CompactFormulaReader::CompactFormulaReader(const std::vector<ElementEntry>& table)
    : first_(257, 0), one_(256, 0), two_(256 * 256, 0) {
  symbols_.reserve(table.size());
  for (const ElementEntry& e : table) {
    symbols_.push_back(e.symbol);
    for (char c : e.symbol) letter_symbols_ = letter_symbols_ && is_letter(c);
  }
  std::vector<std::vector<size_t>> by_byte(256);
  for (size_t k = 0; k < symbols_.size(); ++k) {
    if (symbols_[k].empty()) continue;  // starts nothing
    by_byte[static_cast<unsigned char>(symbols_[k][0])].push_back(k);
  }
  for (size_t b = 0; b < 256; ++b) {
    std::vector<size_t>& entries = by_byte[b];
    std::stable_sort(entries.begin(), entries.end(), [this](size_t x, size_t y) {
      return symbols_[x].size() > symbols_[y].size();
    });
    first_[b] = candidates_.size();
    for (size_t k : entries) {
      const std::string& symbol = symbols_[k];
      candidates_.push_back(Candidate{k, rest_.size(), symbol.size()});
      rest_.append(symbol, 1, std::string::npos);
      const uint32_t mark = static_cast<uint32_t>(k) + 1;
      if (symbol.size() == 1) {
        if (one_[b] == 0) one_[b] = mark;  // of one symbol written twice, the first
      } else {
        uint32_t& pair = two_[b * 256 + static_cast<unsigned char>(symbol[1])];
        if (symbol.size() > 2) {
          pair |= kLonger;
        } else if ((pair & ~kLonger) == 0) {
          pair |= mark;
        }
      }
    }
  }
  first_[256] = candidates_.size();
}

bool CompactFormulaReader::read_terms(const char* text, size_t length, std::vector<Term>* terms,
                                      size_t* stop, size_t* written) const {
  terms->clear();
  size_t read = 0;
  const char* rest = rest_.data();
  size_t i = 0;
  while (i < length) {
    // The longest symbol of the table written at i: looked up by its one or two bytes, or, when
    // a longer symbol starts with those two, the first of the byte's candidates whose other
    // bytes follow.
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    size_t entry = 0;
    size_t symbol_length = 0;
    const uint32_t pair =
        i + 1 < length ? two_[byte * 256u + static_cast<unsigned char>(text[i + 1])] : 0;
    if ((pair & kLonger) == 0) {
      if (pair != 0) {
        entry = pair - 1;
        symbol_length = 2;
      } else if (one_[byte] != 0) {
        entry = one_[byte] - 1;
        symbol_length = 1;
      }
    }
    for (size_t c = first_[byte], end = (pair & kLonger) != 0 ? first_[byte + 1] : c; c < end;
         ++c) {
      const Candidate& candidate = candidates_[c];
      const size_t n = candidate.length;
      if (n > length - i) continue;
      size_t k = 1;
      while (k < n && rest[candidate.rest + k - 1] == text[i + k]) ++k;
      if (k == n) {
        entry = candidate.entry;
        symbol_length = n;
        break;
      }
    }
    if (symbol_length == 0) {
      *stop = i;
      return false;
    }
    size_t at = i + symbol_length;
    const bool negative = at < length && text[at] == '-';
    if (negative) ++at;
    const size_t digits = at;
    int64_t count = 0;
    while (at < length && is_digit(text[at])) {
      count = count * 10 + (text[at] - '0');
      if (count > static_cast<int64_t>(INT32_MAX) + 1) break;
      ++at;
    }
    if (at < length && is_digit(text[at])) {  // the count ran out of range
      *stop = i;
      return false;
    }
    if (at == digits) {
      if (negative) {  // a '-' without digits
        *stop = digits - 1;
        return false;
      }
      count = 1;
    }
    if (negative) count = -count;
    auto it = terms->begin();
    while (it != terms->end() && it->entry != entry) ++it;
    const int64_t sum = (it == terms->end() ? 0 : it->count) + count;
    if (count > INT32_MAX || sum > INT32_MAX || sum < INT32_MIN) {
      *stop = i;
      return false;
    }
    if (it == terms->end()) {
      // Field by field: a Term built on the stack and copied whole waits for its two stores.
      Term& term = terms->emplace_back();
      term.entry = entry;
      term.count = static_cast<int32_t>(sum);
    } else {
      it->count = static_cast<int32_t>(sum);
    }
    ++read;
    i = at;
  }
  if (terms->empty()) {
    *stop = 0;
    return false;
  }
  if (written != nullptr) *written = read;
  return true;
}

std::string CompactFormulaReader::form(const std::vector<Term>& terms) const {
  std::string text;
  for (const Term& term : terms) {
    if (!text.empty()) text += ' ';
    text += symbols_[term.entry];
    text += std::to_string(term.count);
  }
  return text;
}

CompactFormula CompactFormulaReader::read(const char* text, size_t length) const {
  CompactFormula result;
  std::vector<Term> terms;
  if (!read_terms(text, length, &terms, &result.stop)) return result;
  result.formula = form(terms);
  result.ok = true;
  return result;
}

CompactFormula read_compact_formula(const char* text, size_t length,
                                    const std::vector<ElementEntry>& table) {
  return CompactFormulaReader(table).read(text, length);
}

std::string describe_nonfinite_mass(const char* text, const double* values, const char* kind) {
  const std::string what = std::string("its ") + kind + " mass is beyond a double";
  const int i = formula_nonfinite_element(text, values);
  if (i < 0) return what;
  int* counts = formula_to_multiplier_list(text);  // the reading refuses nothing here
  const int count = counts != nullptr ? counts[i] : 0;
  checked_free(counts, "describe_nonfinite_mass");
  char figures[96];
  std::snprintf(figures, sizeof figures, " weighs %.6g an atom (%d in the formula)", values[i],
                count);
  return what + ": the element table's '" +
         printable_text(chemistry_state::st().formula_elements.symbols[i]) + "'" + figures;
}

}  // namespace ptx
