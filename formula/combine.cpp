// combine_formulas and term_list_to_formula: adding formulas and printing term lists.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "chemistry/state.h"
#include "common/fatal_error.h"
#include "formula/combine_text.h"
#include "formula/formula.h"
#include "formula/formula_error.h"

namespace {

constexpr const char* kCombineTag = "combine_formulas";

// The working storage of one operand. Formulas up to the classic size (100 terms, 1,000
// characters of symbol text) live on the stack; larger ones get storage of their exact size.
class CTermStorage {
 public:
  static constexpr int kLocalTerms = 100;
  static constexpr int kLocalNames = 1000;

  CTermStorage(int terms, int name_chars) {
    if (terms > kLocalTerms || name_chars > kLocalNames) {
      symbols_ = static_cast<char**>(checked_malloc(bytes(terms, sizeof(char*)), kCombineTag));
      counts_ = static_cast<int*>(checked_calloc(bytes(terms, sizeof(int)), kCombineTag));
      names_ = static_cast<char*>(checked_calloc(bytes(name_chars, 1), kCombineTag));
      heap_ = true;
    } else {
      std::memset(local_counts_, 0, sizeof local_counts_);
      std::memset(local_names_, 0, sizeof local_names_);
    }
  }
  ~CTermStorage() {
    if (heap_) {
      checked_free(symbols_, kCombineTag);
      checked_free(counts_, kCombineTag);
      checked_free(names_, kCombineTag);
    }
  }
  CTermStorage(const CTermStorage&) = delete;
  CTermStorage& operator=(const CTermStorage&) = delete;

  char** symbols() { return symbols_; }
  int* counts() { return counts_; }
  char* names() { return names_; }

 private:
  static int bytes(int entries, size_t size) {
    const size_t total = static_cast<size_t>(entries) * size;
    if (total > static_cast<size_t>(INT_MAX)) {
      fatal_error(format_error_message(
          "\nThe formulas are too long to combine (%d terms)." FORMULA_PLEASE_NOTIFY, entries));
    }
    return static_cast<int>(total);
  }

  char* local_symbols_[kLocalTerms];
  int local_counts_[kLocalTerms];
  char local_names_[kLocalNames];
  char** symbols_ = local_symbols_;
  int* counts_ = local_counts_;
  char* names_ = local_names_;
  bool heap_ = false;
};

[[noreturn]] void report_count_overflow(const char* symbol, const char* a, const char* b) {
  fatal_error(format_error_message(
      "\nThe count of the element %s in the sum of the formulas %s and %s is outside the range of "
      "a 32-bit count." FORMULA_PLEASE_NOTIFY,
      escape_for_message(symbol).c_str(), escape_for_message(a).c_str(),
      escape_for_message(b).c_str()));
}

[[noreturn]] void report_result_too_long(const char* symbol, int count, int term, int terms) {
  fatal_error(format_error_message(
      "\nThe formula text is longer than %d characters: the term %s%d (term %d of %d) does not "
      "fit." FORMULA_PLEASE_NOTIFY,
      kFormulaResultSize - 1, escape_for_message(symbol).c_str(), count, term, terms));
}

}  // namespace

namespace {
const char* combine_into(const char* a, const char* b, char* out);
const char* term_list_into(int term_count, const int* counts, const char* const* symbols,
                           char* out);
}  // namespace

const char* combine_formulas(const char* a, const char* b) {
  return combine_into(a, b, chemistry_state::st().formula_result);
}

std::string combine_formula_text(const char* a, const char* b) {
  char out[kFormulaResultSize];
  return combine_into(a, b, out);
}

const char* term_list_to_formula(int term_count, const int* counts, const char* const* symbols) {
  return term_list_into(term_count, counts, symbols, chemistry_state::st().formula_result);
}

namespace {

// combine_formulas into out, kFormulaResultSize bytes.
const char* combine_into(const char* a, const char* b, char* out) {
  int a_terms = 0, a_chars = 0, b_terms = 0, b_chars = 0;
  measure_formula(a, &a_terms, &a_chars);
  measure_formula(b, &b_terms, &b_chars);
  // a's arrays also take b's remaining terms.
  CTermStorage sa(a_terms + b_terms, a_chars);
  CTermStorage sb(b_terms, b_chars);
  int na = 0, nb = 0;
  parse_formula(a, sa.names(), sa.symbols(), sa.counts(), &na);
  parse_formula(b, sb.names(), sb.symbols(), sb.counts(), &nb);

  char** sym_a = sa.symbols();
  int* cnt_a = sa.counts();
  char** sym_b = sb.symbols();
  int* cnt_b = sb.counts();
  // b's terms by symbol, each symbol's positions in b's order. The first term of a with a
  // symbol takes the counts of all of b's terms with it (in b's order); those terms are then
  // spent, so a later term of a with the same symbol takes nothing.
  std::unordered_map<std::string_view, std::vector<int>> b_by_symbol;
  b_by_symbol.reserve(static_cast<size_t>(nb));
  for (int j = 0; j < nb; ++j) b_by_symbol[sym_b[j]].push_back(j);
  for (int i = 0; i < na; ++i) {
    const auto found = b_by_symbol.find(sym_a[i]);
    if (found == b_by_symbol.end()) continue;
    for (const int j : found->second) {
      int sum = 0;
      if (__builtin_add_overflow(cnt_a[i], cnt_b[j], &sum)) report_count_overflow(sym_a[i], a, b);
      cnt_a[i] = sum;
      cnt_b[j] = 0;
    }
    b_by_symbol.erase(found);
  }
  int n = na;
  for (int j = 0; j < nb; ++j) {
    if (cnt_b[j] == 0) continue;
    sym_a[n] = sym_b[j];
    cnt_a[n] = cnt_b[j];
    ++n;
  }
  return term_list_into(n, cnt_a, sym_a, out);
}

// term_list_to_formula into out, kFormulaResultSize bytes.
const char* term_list_into(int term_count, const int* counts, const char* const* symbols,
                           char* out) {
  // Built aside, so that symbols pointing into the result text itself stay readable.
  char text[kFormulaResultSize];
  size_t used = 0;
  text[0] = '\0';
  for (int i = 0; i < term_count; ++i) {
    if (counts[i] == 0) continue;
    const char* space = used > 0 ? " " : "";
    const size_t room = sizeof text - used;
    const int written = std::snprintf(text + used, room, "%s%s%d", space, symbols[i], counts[i]);
    if (written < 0 || static_cast<size_t>(written) >= room) {
      report_result_too_long(symbols[i], counts[i], i + 1, term_count);
    }
    used += static_cast<size_t>(written);
  }
  std::memcpy(out, text, used + 1);
  return out;
}

}  // namespace

namespace chemistry_state::process {
char formula_result[kFormulaResultSize];
}
