#include "chemconfig/element_table.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <string>
#include <unordered_map>
#include <vector>

#include "chemconfig/config_document.h"
#include "chemconfig/config_loader.h"
#include "common/fatal_error.h"
#include "common/text_conversion.h"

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

// A table the formula arithmetic cannot use: a fatal message naming the place in the section
// (subject, "Element 2 (C)", with its values escaped) and what is wrong with it.
[[noreturn]] void reject_table(const std::string& subject, const std::string& problem) {
  static const char kFormat[] =
      "<br><b>ERROR:</b> %s of the &lt;elements&gt; section in %s/pxconfig.xml %s.\n";
  const std::string dir = configuration_directory_in_message(sizeof kFormat - 1 - 6 +
                                                             subject.size() + problem.size());
  fatal_error(format_error_message(kFormat, subject.c_str(), dir.c_str(), problem.c_str()));
}

// "Element 3 (C)": the place of element index (from 0) and its symbol, when it has one.
std::string element_place(int index, const char* symbol) {
  std::string place = "Element " + std::to_string(index + 1);
  if (symbol != nullptr) place += " (" + escape_for_message(symbol) + ")";
  return place;
}

// What an isotope's attribute holds.
enum class Number { kAbsent, kBlank, kInvalid, kRead };

// The attribute name of an isotope read as one floating-point number, white space around it
// allowed; *value is set for kRead only, *text holds the value as written.
Number read_isotope_number(const CXmlAttributeMap& isotope, const wchar_t* name, double* value,
                           std::string* text) {
  std::wstring written;
  if (!getStringAttribute(isotope, name, &written)) return Number::kAbsent;
  *text = narrow_text(written);
  const wchar_t* start = written.c_str();
  while (std::iswspace(*start)) ++start;
  if (*start == L'\0') return Number::kBlank;
  CErrnoGuard keep_errno;
  wchar_t* end = nullptr;
  const double number = std::wcstod(start, &end);
  if (end == start) return Number::kInvalid;
  while (std::iswspace(*end)) ++end;
  if (*end != L'\0') return Number::kInvalid;
  *value = number;
  return Number::kRead;
}

// Reads isotope j of element index into *mass and *abundance. Refuses the table when the mass
// is absent, blank, not a number, not finite or not above 0, or when the abundance (0 when
// absent) is not a number, not finite or below 0: either would weigh formulas wrongly.
void read_isotope(const CXmlAttributeMap& isotope, int index, const char* symbol, int j,
                  double* mass, double* abundance) {
  const std::string place = "Isotope " + std::to_string(j + 1) + " of element " +
                            std::to_string(index + 1) + " (" + escape_for_message(symbol) + ")";
  std::string text;
  const Number m = read_isotope_number(isotope, L"mass", mass, &text);
  if (m == Number::kAbsent || m == Number::kBlank) reject_table(place, "has no mass");
  if (m != Number::kRead || !std::isfinite(*mass) || !(*mass > 0.0)) {
    reject_table(place, "has an invalid mass (" + escape_for_message(text.c_str()) +
                            "): a mass is a finite number above 0");
  }
  const Number a = read_isotope_number(isotope, L"abund", abundance, &text);
  if (a == Number::kAbsent) return;
  if (a != Number::kRead || !std::isfinite(*abundance) || *abundance < 0.0) {
    reject_table(place, "has an invalid abundance (" + escape_for_message(text.c_str()) +
                            "): an abundance is a finite number of 0 or more");
  }
}

}  // namespace

int initialise_mass_calculations(char*** symbols, int* count, int** valency, int** isotopes,
                                 double*** masses, double*** abundances, double** mono,
                                 double** nominal, double** average) {
  if (!config_loaded) {
    const int status = load_configuration(nullptr, 0, nullptr, 0, nullptr, 0);
    if (status < 0) return status;
  }

  // Local references only: a build nested inside the load above finishes before this one
  // goes on, and each build fills arrays of its own.
  CXmlElement section = configDocument.getElementsByTagName(L"elements").item(0).asElement();
  CXmlNodeList elements = section.getElementsByTagName(L"element");
  const int n = elements.length();

  char** new_symbols = table_array<char*>(n);
  int* new_valency = table_array<int>(n);
  double** new_masses = table_array<double*>(n);
  double** new_abundances = table_array<double*>(n);
  int* new_isotopes = table_array<int>(n);
  double* new_mono = table_array<double>(n);
  double* new_nominal = table_array<double>(n);
  double* new_average = table_array<double>(n);

  // Where each symbol was first defined: a formula names an element by its symbol, so a
  // symbol defined twice would weigh one of them wrongly.
  std::unordered_map<std::string, int> defined_at;
  for (int i = 0; i < n; ++i) {
    CXmlElement e = elements.item(i).asElement();
    CXmlAttributeMap attributes = e.attributes();
    getAllocatedStringAttribute(attributes, L"symbol", &new_symbols[i]);
    // A formula names an element by its symbol, and weighs it by its first isotope: an
    // element without either cannot be used, so the configuration must be mended.
    const char* symbol = new_symbols[i];
    if (symbol == nullptr || symbol[0] == '\0') {
      reject_table(element_place(i, nullptr), "has no symbol");
    }
    const auto first = defined_at.emplace(symbol, i);
    if (!first.second) {
      reject_table(
          "Elements " + std::to_string(first.first->second + 1) + " and " + std::to_string(i + 1),
          "have the same symbol (" + escape_for_message(symbol) + ")");
    }
    getIntAttribute(attributes, L"valency", &new_valency[i]);

    CXmlNodeList list = e.getElementsByTagName(L"isotope");
    const int m = list.length();
    if (m == 0) reject_table(element_place(i, symbol), "has no isotope");
    new_isotopes[i] = m;
    new_masses[i] = table_array<double>(m);
    new_abundances[i] = table_array<double>(m);
    new_average[i] = 0.0;
    for (int j = 0; j < m; ++j) {
      read_isotope(list.item(j).asElement().attributes(), i, symbol, j, &new_masses[i][j],
                   &new_abundances[i][j]);
      new_average[i] += new_abundances[i][j] * new_masses[i][j];
    }
    new_mono[i] = new_masses[i][0];
    new_nominal[i] = std::floor(new_masses[i][0] + 0.5);
  }

  hydrogen_symbol = lowercase_hydrogen ? "h" : "H";

  if (element_symbols != nullptr || element_count != 0) {
    earlier_tables->push_back(FormulaElementList{element_count, element_symbols, element_valency,
                                                 isotope_count, isotope_mass, isotope_abundance,
                                                 monoisotopic_mass, nominal_mass, average_mass});
  }
  element_count = n;
  element_symbols = new_symbols;
  element_valency = new_valency;
  isotope_count = new_isotopes;
  isotope_mass = new_masses;
  isotope_abundance = new_abundances;
  monoisotopic_mass = new_mono;
  nominal_mass = new_nominal;
  average_mass = new_average;

  *symbols = new_symbols;
  *count = n;
  *valency = new_valency;
  *isotopes = new_isotopes;
  *masses = new_masses;
  *abundances = new_abundances;
  *mono = new_mono;
  *nominal = new_nominal;
  *average = new_average;
  return 0;
}

void ensure_elements_loaded() {
  if (elements_loaded) return;
  const int status = initialise_mass_calculations(
      &formula_elements.symbols, &formula_elements.count, &formula_elements.valency,
      &formula_elements.isotope_count, &formula_elements.isotope_mass,
      &formula_elements.isotope_abundance, &formula_elements.monoisotopic_mass,
      &formula_elements.nominal_mass, &formula_elements.average_mass);
  if (status != 0) {
    format_error_message(
        "%s", "\nFailure while reading <elements> section in msparams_dir_/pxconfig.xml");
    fatal_error(g_errorMessage);
  }
  elements_loaded = 1;
}

template <typename T>
static void swap_entries(T* array, int a, int b) {
  T kept = array[a];
  array[a] = array[b];
  array[b] = kept;
}

int swap_element_data(const char* name1, const char* name2) {
  if (element_count <= 0 || name1 == nullptr || name2 == nullptr) return -1;
  int first = -1;
  int second = -1;
  for (int i = 0; i < element_count && (first < 0 || second < 0); ++i) {
    const char* symbol = element_symbols[i];
    if (symbol == nullptr) continue;
    if (std::strcmp(symbol, name1) == 0) {
      first = i;
    } else if (std::strcmp(symbol, name2) == 0) {
      second = i;
    }
  }
  if (first < 0 || second < 0) return -1;
  swap_entries(element_valency, first, second);
  swap_entries(isotope_count, first, second);
  swap_entries(isotope_mass, first, second);
  swap_entries(isotope_abundance, first, second);
  swap_entries(monoisotopic_mass, first, second);
  swap_entries(nominal_mass, first, second);
  swap_entries(average_mass, first, second);
  return 0;
}
