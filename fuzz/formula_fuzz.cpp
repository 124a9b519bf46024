// libFuzzer target over the formula text operations: parse_formula, measure_formula,
// formula_to_multiplier_list, formula_to_numeric, formula_read_length, formula_read_extent,
// formula_read_terms, formula_read_mass and combine_formulas on arbitrary text, each checked
// against a plain model of the same rules.
//
// Input: formula a, a NUL byte, formula b (the rest; a missing NUL makes b empty).
// parse_formula and combine_formulas take the texts as they are (they need no element table).
// The element-table operations take a copy in which every run of letters that the table does
// not define is replaced by a defined symbol: an undefined symbol ends the process by design,
// which is tested elsewhere; everything else of the text (spaces, digits, signs, other bytes,
// the lengths of defined symbols) stays as it came. The operations that end the process for a
// count outside the 32-bit range (or a sum of a symbol's counts outside it) are called only when
// the model says the text has none; combine_formulas only when the model says its result fits
// and no count overflows. formula_read_length and formula_read_extent never end the process:
// they take the texts as they are, and their promise is checked too: the text weighs what the
// read prefix weighs.
#include <cctype>
#include <cerrno>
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

// A base-10 count as strtol reads it; out_of_range when it does not fit 32 bits.
int model_count(const char*& p, bool* out_of_range) {
  if (!(std::isdigit(static_cast<unsigned char>(*p)) || *p == '-')) return 1;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(p, &end, 10);
  if (errno == ERANGE || v > INT_MAX || v < INT_MIN) *out_of_range = true;
  errno = 0;
  p = end;
  return static_cast<int>(v);
}

// The terms, or false when a count does not fit.
bool model_parse(const char* text, std::vector<Term>* terms) {
  terms->clear();
  if (*text == '\0') return true;
  const char* p = text;
  bool out_of_range = false;
  for (;;) {
    Term t;
    while (model_letter(*p)) t.symbol += *p++;
    t.count = model_count(p, &out_of_range);
    terms->push_back(t);
    const char c = *p++;
    if (c != ' ' || *p == '\0') return !out_of_range;
  }
}

// What the weighing gives: every position's summed count, whether a count (or a sum) does not
// fit, and whether the text names a symbol the table defines twice.
struct ModelList {
  std::vector<long long> list = std::vector<long long>(g_names.size(), 0);
  bool out_of_range = false;
  bool names_twice_defined = false;
};

ModelList model_list(const char* formula) {
  ModelList r;
  if (*formula == '\0') return r;
  const char* p = formula;
  for (;;) {
    std::string symbol;
    while (model_letter(*p)) symbol += *p++;
    int matches = 0;
    for (size_t j = 0; j < g_names.size() && !symbol.empty(); ++j) {
      if (g_names[j] != symbol) continue;
      ++matches;
      r.list[j] += model_count(p, &r.out_of_range);  // each match reads the count anew
      if (r.list[j] > INT_MAX || r.list[j] < INT_MIN) r.out_of_range = true;
    }
    if (!symbol.empty() && matches == 0) {  // undefined: its count is read once
      bool ignored = false;
      model_count(p, &ignored);
    }
    r.names_twice_defined = r.names_twice_defined || matches > 1;
    const char c = *p++;
    if (c != ' ' || *p == '\0') return r;
  }
}

// How far the weighing reads with each symbol taken as defined once, and the first symbol read
// that the table lacks (offset, letters; 0, 0 when none).
struct ModelExtent {
  size_t length = 0;
  size_t undefined = 0, undefined_length = 0;
};

ModelExtent model_extent(const char* formula) {
  ModelExtent r;
  if (*formula == '\0') return r;
  const char* p = formula;
  for (;;) {
    const char* start = p;
    while (model_letter(*p)) ++p;
    const std::string symbol(start, p);
    const char* counted = nullptr;  // where a count was read, when one was
    if (!symbol.empty()) {
      bool defined = false;
      for (const std::string& n : g_names) defined = defined || n == symbol;
      if (!defined && r.undefined_length == 0) {
        r.undefined = static_cast<size_t>(start - formula);
        r.undefined_length = symbol.size();
      }
      bool ignored = false;
      counted = p;
      model_count(p, &ignored);
    }
    const char c = *p++;
    if (c == ' ' && *p != '\0') continue;
    // Reading ends at c, which it reads when it is a final space or a sign read as the count 0.
    const bool read_c = c == ' ' || (c == '-' && counted == p - 1);
    r.length = static_cast<size_t>(p - formula) - (read_c ? 0 : 1);
    return r;
  }
}

// The sum, or false when it would end the process (a count overflows, the text is too long).
bool model_combine(const char* a, const char* b, std::string* out) {
  std::vector<Term> ta, tb;
  if (!model_parse(a, &ta) || !model_parse(b, &tb)) return false;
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
  std::vector<Term> model;
  if (!model_parse(text.c_str(), &model)) return;  // refused: ends the process
  // Exactly the room measure_formula asks for: a write past it shows under AddressSanitizer.
  std::vector<char> names(static_cast<size_t>(chars));
  std::vector<char*> symbols(static_cast<size_t>(terms));
  std::vector<int> counts(static_cast<size_t>(terms));
  int n = -1;
  parse_formula(text.c_str(), names.data(), symbols.data(), counts.data(), &n);
  check(n == static_cast<int>(model.size()) && n == terms, "the number of terms", text);
  size_t used = 0;
  for (int i = 0; i < n; ++i) {
    check(model[i].symbol == symbols[i] && model[i].count == counts[i], "a term", text);
    used += model[i].symbol.size() + 1;
  }
  check(used == static_cast<size_t>(chars), "the symbol text", text);
}

// The weighing of a text whose symbols are all defined, checked against the model; false (and
// nothing called) when the model says the text is refused.
bool weighs_as_model(const std::string& text, double* mass) {
  const ModelList model = model_list(text.c_str());
  if (model.out_of_range) return false;
  int* list = formula_to_multiplier_list(text.c_str());
  check(std::vector<long long>(list, list + g_names.size()) == model.list, "the list", text);
  double full = 0.0;
  for (size_t i = 0; i < g_names.size(); ++i) full += static_cast<double>(list[i]) * g_mono[i];
  checked_free(list, "formula_fuzz");
  *mass = formula_monoisotopic_mass(text.c_str());
  check(std::memcmp(mass, &full, sizeof full) == 0, "the mass", text);
  return true;
}

// How far the weighing reads, on the text as it came, and the promise made for it on the text
// with its symbols all defined: the read prefix weighs what the whole text weighs (and is
// refused when the text is). The promise takes each symbol as defined once, so it is checked
// only for texts that name no symbol the table defines twice.
void check_reading(const std::string& text) {
  const ModelExtent model = model_extent(text.c_str());
  check(formula_read_length(text.c_str()) == model.length, "the read length", text);
  size_t undefined = 99, undefined_length = 99;
  check(formula_read_extent(text.c_str(), &undefined, &undefined_length) == model.length,
        "the read extent", text);
  check(undefined == model.undefined && undefined_length == model.undefined_length,
        "the first undefined symbol", text);
  // formula_read_terms reads as far, and gives every term with letters that reading passes.
  size_t lettered = 0;
  check(formula_read_terms(
            text.c_str(),
            [](const FormulaTerm& term, void* context) {
              if (term.length > 0) ++*static_cast<size_t*>(context);
            },
            &lettered) == model.length,
        "the terms' read length", text);
  size_t runs = 0;  // the runs of letters in the read prefix: one symbol each
  for (size_t i = 0; i < model.length; ++i) {
    const bool letter = std::isalpha(static_cast<unsigned char>(text[i])) != 0;
    if (letter && (i == 0 || !std::isalpha(static_cast<unsigned char>(text[i - 1])))) ++runs;
  }
  check(lettered == runs, "the terms read", text);
  // formula_read_mass reads as the weighing does: as far as formula_read_extent where the
  // text names no symbol the table defines twice.
  const FormulaReading raw = formula_read_mass(text.c_str(), g_mono.data());
  if (!model_list(text.c_str()).names_twice_defined) {
    check(raw.length == model.length && raw.undefined == model.undefined &&
              raw.undefined_length == model.undefined_length,
          "the reading's length and first undefined symbol", text);
  }

  const std::string defined = defined_only(text);
  const size_t read = formula_read_length(defined.c_str());
  check(read == model_extent(defined.c_str()).length, "the read length", defined);
  double whole = 0.0, prefix = 0.0;
  const bool weighed = weighs_as_model(defined, &whole);
  // The weighing with its reading: the same findings, the same mass, and nothing ended.
  const ModelList list = model_list(defined.c_str());
  const FormulaReading r = formula_read_mass(defined.c_str(), g_mono.data());
  check(r.out_of_range == list.out_of_range && r.undefined_length == 0, "the reading's findings",
        defined);
  if (weighed) check(std::memcmp(&r.mass, &whole, sizeof whole) == 0, "the reading's mass", defined);
  if (list.names_twice_defined) return;
  check(r.length == read, "the reading's length", defined);
  const bool prefix_weighed = weighs_as_model(defined.substr(0, read), &prefix);
  check(weighed == prefix_weighed, "the read prefix's refusal", defined);
  if (weighed) check(std::memcmp(&whole, &prefix, sizeof whole) == 0, "the read prefix", defined);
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
  check_reading(a);
  check_reading(b);
  check_combine(a, b);
  return 0;
}
