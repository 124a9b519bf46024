// Formula problems found without weighing, and their words.
#include "chemistry/formula_problem.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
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

CompactFormula read_compact_formula(const char* text, size_t length,
                                    const std::vector<ElementEntry>& table) {
  CompactFormula result;
  std::vector<std::pair<std::string, int64_t>> counts;  // in the order first written
  size_t i = 0;
  while (i < length) {
    // The longest symbol of the table written at i.
    size_t symbol_length = 0;
    for (const ElementEntry& e : table) {
      const size_t n = e.symbol.size();
      if (n > symbol_length && n <= length - i && e.symbol.compare(0, n, text + i, n) == 0) {
        symbol_length = n;
      }
    }
    if (symbol_length == 0) {
      result.stop = i;
      return result;
    }
    const std::string symbol(text + i, symbol_length);
    size_t at = i + symbol_length;
    const bool negative = at < length && text[at] == '-';
    if (negative) ++at;
    const size_t digits = at;
    int64_t count = 0;
    while (at < length && text[at] >= '0' && text[at] <= '9') {
      count = count * 10 + (text[at] - '0');
      if (count > static_cast<int64_t>(INT32_MAX) + 1) break;
      ++at;
    }
    if (at < length && text[at] >= '0' && text[at] <= '9') {  // the count ran out of range
      result.stop = i;
      return result;
    }
    if (at == digits) {
      if (negative) {  // a '-' without digits
        result.stop = digits - 1;
        return result;
      }
      count = 1;
    }
    if (negative) count = -count;
    auto it = counts.begin();
    while (it != counts.end() && it->first != symbol) ++it;
    const int64_t sum = (it == counts.end() ? 0 : it->second) + count;
    if (count > INT32_MAX || sum > INT32_MAX || sum < INT32_MIN) {
      result.stop = i;
      return result;
    }
    if (it == counts.end()) {
      counts.emplace_back(symbol, sum);
    } else {
      it->second = sum;
    }
    i = at;
  }
  if (counts.empty()) return result;
  for (const auto& [symbol, count] : counts) {
    if (!result.formula.empty()) result.formula += ' ';
    result.formula += symbol + std::to_string(count);
  }
  result.ok = true;
  return result;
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
