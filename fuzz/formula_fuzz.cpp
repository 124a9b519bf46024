// libFuzzer target over the formula text operations: parse_formula, measure_formula,
// formula_to_multiplier_list, formula_to_numeric and combine_formulas on arbitrary text, each
// checked against a plain model of the same rules.
//
// Input: formula a, a NUL byte, formula b (the rest; a missing NUL makes b empty).
// parse_formula and combine_formulas take the texts as they are (they need no element table).
// The element-table operations take a copy in which every run of letters that the table does
// not define is replaced by a defined symbol: an undefined symbol ends the process by design,
// which is tested elsewhere; everything else of the text (spaces, digits, signs, other bytes,
// the lengths of defined symbols) stays as it came. combine_formulas is called only when the
// model says its result fits and no count overflows, as both of those end the process too.
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "chemconfig/element_table.h"
#include "common/fatal_error.h"
#include "formula/formula.h"

namespace {

// C, H, N, O and S, labels, a three- and a four-letter symbol, one past the index's eight-letter
// packing, and C a second time (each match reads the count anew).
std::vector<std::string> g_names = {"C",  "H",  "N",   "O",    "S",          "Cx",
                                    "Nx", "Se", "Xaa", "Xaaa", "Abcdefghij", "C"};
std::vector<char*> g_symbols;
std::vector<double> g_mono;
std::vector<double> g_average;

struct Term {
  std::string symbol;
  int count;
};

bool model_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// strtol with base 10 on a 32-bit long: strtoll, clamped.
int model_count(const char*& p) {
  if (!(std::isdigit(static_cast<unsigned char>(*p)) || *p == '-')) return 1;
  char* end = nullptr;
  long long v = std::strtoll(p, &end, 10);
  p = end;
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

std::vector<Term> model_parse(const char* text) {
  std::vector<Term> terms;
  if (*text == '\0') return terms;
  const char* p = text;
  for (;;) {
    Term t;
    while (model_letter(*p)) t.symbol += *p++;
    t.count = model_count(p);
    terms.push_back(t);
    const char c = *p++;
    if (c != ' ' || *p == '\0') return terms;
  }
}

std::vector<int> model_list(const char* formula) {
  std::vector<int> list(g_names.size(), 0);
  if (*formula == '\0') return list;
  const char* p = formula;
  for (;;) {
    std::string symbol;
    while (model_letter(*p)) symbol += *p++;
    if (!symbol.empty()) {
      for (size_t j = 0; j < g_names.size(); ++j) {
        if (g_names[j] == symbol) list[j] = model_count(p);
      }
    }
    const char c = *p++;
    if (c != ' ' || *p == '\0') return list;
  }
}

// The sum, or false when it would end the process (a count overflows, the text is too long).
bool model_combine(const char* a, const char* b, std::string* out) {
  std::vector<Term> ta = model_parse(a);
  std::vector<Term> tb = model_parse(b);
  for (Term& x : ta) {
    for (Term& y : tb) {
      if (x.symbol != y.symbol) continue;
      const long long sum = static_cast<long long>(x.count) + y.count;
      if (sum > INT_MAX || sum < INT_MIN) return false;
      x.count = static_cast<int>(sum);
      y.count = 0;
    }
  }
  for (const Term& y : tb) {
    if (y.count != 0) ta.push_back(y);
  }
  out->clear();
  for (const Term& x : ta) {
    if (x.count == 0) continue;
    if (!out->empty()) *out += ' ';
    *out += x.symbol + std::to_string(x.count);
  }
  return out->size() < static_cast<size_t>(kFormulaResultSize);
}

// Replaces every run of letters that the table does not define by a defined symbol.
std::string defined_only(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (!model_letter(text[i])) {
      out += text[i++];
      continue;
    }
    size_t j = i;
    uint32_t h = 2166136261u;
    while (j < text.size() && model_letter(text[j]))
      h = (h ^ static_cast<uint8_t>(text[j++])) * 16777619u;
    const std::string run = text.substr(i, j - i);
    bool defined = false;
    for (const std::string& n : g_names) defined = defined || n == run;
    out += defined ? run : g_names[h % g_names.size()];
    i = j;
  }
  return out;
}

void check(bool ok, const char* what, const std::string& input) {
  if (ok) return;
  std::fprintf(stderr, "formula_fuzz: %s differs from the model for '%s'\n", what, input.c_str());
  std::abort();
}

void check_parse(const std::string& text) {
  int terms = -1, chars = -1;
  measure_formula(text.c_str(), &terms, &chars);
  // Exactly the room measure_formula asks for: a write past it shows under AddressSanitizer.
  std::vector<char> names(static_cast<size_t>(chars));
  std::vector<char*> symbols(static_cast<size_t>(terms));
  std::vector<int> counts(static_cast<size_t>(terms));
  int n = -1;
  parse_formula(text.c_str(), names.data(), symbols.data(), counts.data(), &n);
  const std::vector<Term> model = model_parse(text.c_str());
  check(n == static_cast<int>(model.size()) && n == terms, "the number of terms", text);
  size_t used = 0;
  for (int i = 0; i < n; ++i) {
    check(model[i].symbol == symbols[i] && model[i].count == counts[i], "a term", text);
    used += model[i].symbol.size() + 1;
  }
  check(used == static_cast<size_t>(chars), "the symbol text", text);
}

void check_list(const std::string& text) {
  int* list = formula_to_multiplier_list(text.c_str());
  check(std::vector<int>(list, list + g_names.size()) == model_list(text.c_str()), "the list",
        text);
  double full = 0.0;
  for (size_t i = 0; i < g_names.size(); ++i) full += static_cast<double>(list[i]) * g_mono[i];
  checked_free(list, "formula_fuzz");
  const double mass = formula_monoisotopic_mass(text.c_str());
  check(std::memcmp(&mass, &full, sizeof mass) == 0, "the mass", text);
}

void check_combine(const std::string& a, const std::string& b) {
  std::string expected;
  if (!model_combine(a.c_str(), b.c_str(), &expected)) return;
  check(expected == combine_formulas(a.c_str(), b.c_str()), "the sum", a + "' plus '" + b);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (size_t i = 0; i < g_names.size(); ++i) {
    g_symbols.push_back(&g_names[i][0]);
    g_mono.push_back(1.0078250321 * static_cast<double>(i + 1) + 1e-7 * static_cast<double>(i));
    g_average.push_back(12.0107 + static_cast<double>(i));
  }
  formula_elements.count = static_cast<int>(g_names.size());
  formula_elements.symbols = g_symbols.data();
  formula_elements.monoisotopic_mass = g_mono.data();
  formula_elements.average_mass = g_average.data();
  elements_loaded = 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string a = input.substr(0, nul);
  std::string b = nul == std::string::npos ? std::string() : input.substr(nul + 1);
  b = b.substr(0, b.find('\0'));

  check_parse(a);
  check_parse(b);
  check_list(defined_only(a));
  check_list(defined_only(b));
  check_combine(a, b);
  return 0;
}
