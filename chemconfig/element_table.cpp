#include "chemconfig/element_table.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "chemconfig/config_document.h"
#include "chemconfig/config_loader.h"
#include "chemconfig/config_messages.h"
#include "chemconfig/element_reader.h"
#include "chemconfig/known_attributes.h"
#include "chemistry/state.h"
#include "common/fatal_error.h"
#include "common/text_conversion.h"

using chemistry_state::st;

int element_count = 0;
char** element_symbols = nullptr;
int* element_valency = nullptr;
int* isotope_count = nullptr;
double** isotope_mass = nullptr;
double** isotope_abundance = nullptr;
double* monoisotopic_mass = nullptr;
double* nominal_mass = nullptr;
double* average_mass = nullptr;

FormulaElementList formula_elements = {0,       nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr, nullptr};

int elements_loaded = 0;
const char* hydrogen_symbol = "H";
char lowercase_hydrogen = 0;

namespace {

// The tables of earlier builds: never released (the library frees nothing it builds), and
// kept reachable here once a later build has replaced them (this list is never destroyed).
std::vector<FormulaElementList>* const earlier_tables = new std::vector<FormulaElementList>;

const char kTag[] = "Function: initialise_mass_calculations";

// count entries of T, zero-filled, so that an absent valency or abundance reads 0. No entries give
// null; a size beyond the allocation's range is a failed request.
template <typename T>
T* table_array(int count) {
  const int64_t bytes = static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(T));
  const int size = bytes <= INT32_MAX ? static_cast<int>(bytes) : -1;
  return static_cast<T*>(checked_calloc(size, kTag));
}

// "Element 3 (C)": the place of element index (from 0) and its symbol, when it has one.
std::string element_place(int index, const char* symbol) {
  std::string place = "Element " + std::to_string(index + 1);
  if (symbol != nullptr) place += " (" + escape_for_message(symbol) + ")";
  return place;
}

// What one problem of the section says: where (place, from 1 in the message) and what, as the
// message's markup, and which element and isotope (from 0; -1 for none) it concerns.
ElementProblem problem_of(ElementFault fault, int element, int isotope, const char* symbol,
                          std::string place, std::string problem, const wchar_t* attribute) {
  ElementProblem p;
  p.fault = fault;
  p.element = element;
  p.isotope = isotope;
  p.symbol = symbol != nullptr ? symbol : "";
  p.place = std::move(place);
  p.problem = std::move(problem);
  p.attribute = attribute != nullptr ? narrow_name(attribute) : "";
  return p;
}

// Reads isotope j of element index into *mass and *abundance. A mass that is absent, blank, not
// a number, not finite or not above 0, or an abundance (0 when absent) that is not a number,
// not finite or below 0 would weigh formulas wrongly: each is a problem for report.
void read_isotope(const CXmlAttributeMap& isotope, int index, const char* symbol, int j,
                  double* mass, double* abundance, const ElementProblemReport& report) {
  const std::string place = "Isotope " + std::to_string(j + 1) + " of element " +
                            std::to_string(index + 1) + " (" + escape_for_message(symbol) + ")";
  std::string text;
  const IsotopeNumber m = read_isotope_number(isotope, known_attribute::kMass, mass, &text);
  if (m == IsotopeNumber::kAbsent || m == IsotopeNumber::kBlank) {
    report(problem_of(ElementFault::kIsotopeNoMass, index, j, symbol, place, "has no mass",
                      known_attribute::kMass));
  } else if (m != IsotopeNumber::kRead || !std::isfinite(*mass) || !(*mass > 0.0)) {
    report(problem_of(ElementFault::kIsotopeBadMass, index, j, symbol, place,
                      "has an invalid mass (" + escape_for_message(text.c_str()) +
                          "): a mass is a finite number above 0",
                      known_attribute::kMass));
  }
  const IsotopeNumber a =
      read_isotope_number(isotope, known_attribute::kAbundance, abundance, &text);
  if (a == IsotopeNumber::kAbsent) return;
  if (a != IsotopeNumber::kRead || !std::isfinite(*abundance) || *abundance < 0.0) {
    report(problem_of(ElementFault::kIsotopeBadAbundance, index, j, symbol, place,
                      "has an invalid abundance (" + escape_for_message(text.c_str()) +
                          "): an abundance is a finite number of 0 or more",
                      known_attribute::kAbundance));
  }
}

// The arrays of one build: count entries each, zero-filled, in the order the table is made.
FormulaElementList allocate_table(int n) {
  FormulaElementList table{};
  table.count = n;
  table.symbols = table_array<char*>(n);
  table.valency = table_array<int>(n);
  table.isotope_mass = table_array<double*>(n);
  table.isotope_abundance = table_array<double*>(n);
  table.isotope_count = table_array<int>(n);
  table.monoisotopic_mass = table_array<double>(n);
  table.nominal_mass = table_array<double>(n);
  table.average_mass = table_array<double>(n);
  return table;
}

// Reads element e, index i of the section, into entry i of table's arrays. defined_at holds
// where each symbol was first defined. A problem goes to report; when report returns, what
// the problem leaves unreadable is skipped (an element without symbol or isotope).
void read_element(const CXmlElement& e, int i, const FormulaElementList& table,
                  std::unordered_map<std::string, int>* defined_at,
                  const ElementProblemReport& report) {
  CXmlAttributeMap attributes = e.attributes();
  getAllocatedStringAttribute(attributes, known_attribute::kSymbol, &table.symbols[i]);
  // A formula names an element by its symbol, and weighs it by its first isotope: an element
  // without either cannot be used, and a symbol defined twice would weigh one of them wrongly,
  // so the configuration must be mended.
  const char* symbol = table.symbols[i];
  if (symbol == nullptr || symbol[0] == '\0') {
    report(problem_of(ElementFault::kNoSymbol, i, -1, nullptr, element_place(i, nullptr),
                      "has no symbol", known_attribute::kSymbol));
    return;
  }
  const auto first = defined_at->emplace(symbol, i);
  if (!first.second) {
    report(problem_of(
        ElementFault::kSymbolTwice, i, -1, symbol,
        "Elements " + std::to_string(first.first->second + 1) + " and " + std::to_string(i + 1),
        "have the same symbol (" + escape_for_message(symbol) + ")", known_attribute::kSymbol));
  }
  getIntAttribute(attributes, known_attribute::kValency, &table.valency[i]);

  CXmlNodeList list = e.getElementsByTagName(L"isotope");
  const int m = list.length();
  if (m == 0) {
    report(problem_of(ElementFault::kNoIsotope, i, -1, symbol, element_place(i, symbol),
                      "has no isotope", nullptr));
    return;
  }
  table.isotope_count[i] = m;
  table.isotope_mass[i] = table_array<double>(m);
  table.isotope_abundance[i] = table_array<double>(m);
  table.average_mass[i] = 0.0;
  for (int j = 0; j < m; ++j) {
    read_isotope(list.item(j).asElement().attributes(), i, symbol, j, &table.isotope_mass[i][j],
                 &table.isotope_abundance[i][j], report);
    table.average_mass[i] += table.isotope_abundance[i][j] * table.isotope_mass[i][j];
  }
  table.monoisotopic_mass[i] = table.isotope_mass[i][0];
  table.nominal_mass[i] = std::floor(table.isotope_mass[i][0] + 0.5);
}

// The build's report: the first problem ends the process with its message.
[[noreturn]] void reject_element_problem(const ElementProblem& problem) {
  reject_section("elements", problem.place, problem.problem);
}

// Makes table the builder's own references; the table they held stays reachable.
void keep_as_builder_table(const FormulaElementList& table) {
  chemistry_state::ChemistryState& s = st();
  // A value build's arrays are released with its state.
  if (s.process && (s.element_symbols != nullptr || s.element_count != 0)) {
    earlier_tables->push_back(FormulaElementList{
        s.element_count, s.element_symbols, s.element_valency, s.isotope_count, s.isotope_mass,
        s.isotope_abundance, s.monoisotopic_mass, s.nominal_mass, s.average_mass});
  }
  s.element_count = table.count;
  s.element_symbols = table.symbols;
  s.element_valency = table.valency;
  s.isotope_count = table.isotope_count;
  s.isotope_mass = table.isotope_mass;
  s.isotope_abundance = table.isotope_abundance;
  s.monoisotopic_mass = table.monoisotopic_mass;
  s.nominal_mass = table.nominal_mass;
  s.average_mass = table.average_mass;
}

}  // namespace

IsotopeNumber read_isotope_number(const CXmlAttributeMap& isotope, const wchar_t* name,
                                  double* value, std::string* text) {
  std::wstring written;
  if (!getStringAttribute(isotope, name, &written)) return IsotopeNumber::kAbsent;
  *text = narrow_text(written);
  const wchar_t* start = written.c_str();
  while (std::iswspace(*start)) ++start;
  if (*start == L'\0') return IsotopeNumber::kBlank;
  CErrnoGuard keep_errno;
  wchar_t* end = nullptr;
  const double number = std::wcstod(start, &end);
  if (end == start) return IsotopeNumber::kInvalid;
  while (std::iswspace(*end)) ++end;
  if (*end != L'\0') return IsotopeNumber::kInvalid;
  *value = number;
  return IsotopeNumber::kRead;
}

std::string section_message(const char* section, const std::string& place,
                            const std::string& problem) {
  return configuration_message(place + " of the &lt;" + section + "&gt; section in ",
                               " " + problem + ".\n");
}

std::vector<ElementProblem> element_section_problems(const CXmlElement& section) {
  std::vector<ElementProblem> problems;
  const ElementProblemReport record = [&problems](const ElementProblem& p) {
    problems.push_back(p);
  };
  CXmlNodeList elements = section.getElementsByTagName(L"element");
  const FormulaElementList table = allocate_table(elements.length());
  std::unordered_map<std::string, int> defined_at;
  for (int i = 0; i < table.count; ++i) {
    read_element(elements.item(i).asElement(), i, table, &defined_at, record);
  }
  return problems;
}

int initialise_mass_calculations(char*** symbols, int* count, int** valency, int** isotopes,
                                 double*** masses, double*** abundances, double** mono,
                                 double** nominal, double** average) {
  if (!st().config_loaded) load_configuration(nullptr, 0, nullptr, 0, nullptr, 0);

  // Local references only: a build nested inside the load above finishes before this one
  // goes on, and each build fills arrays of its own.
  CXmlElement section = st().configDocument.getElementsByTagName(L"elements").item(0).asElement();
  CXmlNodeList elements = section.getElementsByTagName(L"element");
  const FormulaElementList table = allocate_table(elements.length());
  std::unordered_map<std::string, int> defined_at;
  for (int i = 0; i < table.count; ++i) {
    read_element(elements.item(i).asElement(), i, table, &defined_at, reject_element_problem);
  }

  st().hydrogen_symbol = st().lowercase_hydrogen ? "h" : "H";
  keep_as_builder_table(table);
  *symbols = table.symbols;
  *count = table.count;
  *valency = table.valency;
  *isotopes = table.isotope_count;
  *masses = table.isotope_mass;
  *abundances = table.isotope_abundance;
  *mono = table.monoisotopic_mass;
  *nominal = table.nominal_mass;
  *average = table.average_mass;
  return 0;
}

void ensure_elements_loaded() {
  // Asked before every weighing: the process's flag is read directly.
  if (chemistry_state::on_process() ? ::elements_loaded != 0 : st().elements_loaded != 0) return;
  chemistry_state::ChemistryState& s = st();
  initialise_mass_calculations(
      &s.formula_elements.symbols, &s.formula_elements.count, &s.formula_elements.valency,
      &s.formula_elements.isotope_count, &s.formula_elements.isotope_mass,
      &s.formula_elements.isotope_abundance, &s.formula_elements.monoisotopic_mass,
      &s.formula_elements.nominal_mass, &s.formula_elements.average_mass);
  s.elements_loaded = 1;
}

int swap_element_data(const char* name1, const char* name2) {
  chemistry_state::ChemistryState& s = st();
  if (s.element_count <= 0 || name1 == nullptr || name2 == nullptr) return -1;
  int first = -1;
  int second = -1;
  for (int i = 0; i < s.element_count && (first < 0 || second < 0); ++i) {
    const char* symbol = s.element_symbols[i];
    if (symbol == nullptr) continue;
    if (std::strcmp(symbol, name1) == 0) {
      first = i;
    } else if (std::strcmp(symbol, name2) == 0) {
      second = i;
    }
  }
  if (first < 0 || second < 0) return -1;
  std::swap(s.element_valency[first], s.element_valency[second]);
  std::swap(s.isotope_count[first], s.isotope_count[second]);
  std::swap(s.isotope_mass[first], s.isotope_mass[second]);
  std::swap(s.isotope_abundance[first], s.isotope_abundance[second]);
  std::swap(s.monoisotopic_mass[first], s.monoisotopic_mass[second]);
  std::swap(s.nominal_mass[first], s.nominal_mass[second]);
  std::swap(s.average_mass[first], s.average_mass[second]);
  return 0;
}
