#include "chemconfig/element_table.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "chemconfig/config_document.h"
#include "chemconfig/config_loader.h"
#include "common/fatal_error.h"
#include "common/html_escape.h"
#include "common/settings.h"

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

// count entries of entry_size bytes, zero-filled, so that an absent valency, mass or abundance
// reads 0. No entries give null; a size beyond the allocation's range is a failed request.
template <typename T>
T* table_array(int count) {
  const int64_t bytes = static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(T));
  const int size = bytes <= INT32_MAX ? static_cast<int>(bytes) : -1;
  return static_cast<T*>(checked_calloc(size, kTag));
}

// An element the table cannot hold: a fatal message naming its place (from 1) in the section.
[[noreturn]] void reject_element(int index, const char* symbol, const char* missing) {
  static char escaped_dir[kErrorMessageSize * 6];
  static char escaped_symbol[kErrorMessageSize * 6];
  html_escape(params_dir, escaped_dir, sizeof escaped_dir);
  if (symbol != nullptr) {
    html_escape(symbol, escaped_symbol, sizeof escaped_symbol);
    format_error_message(
        "<br><b>ERROR:</b> Element %d (%s) of the &lt;elements&gt; section in "
        "%s/pxconfig.xml has no %s.\n",
        index + 1, escaped_symbol, escaped_dir, missing);
  } else {
    format_error_message(
        "<br><b>ERROR:</b> Element %d of the &lt;elements&gt; section in "
        "%s/pxconfig.xml has no %s.\n",
        index + 1, escaped_dir, missing);
  }
  fatal_error(g_errorMessage);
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

  for (int i = 0; i < n; ++i) {
    CXmlElement e = elements.item(i).asElement();
    CXmlAttributeMap attributes = e.attributes();
    getAllocatedStringAttribute(attributes, L"symbol", &new_symbols[i]);
    // A formula names an element by its symbol, and weighs it by its first isotope: an
    // element without either cannot be used, so the configuration must be mended.
    if (new_symbols[i] == nullptr || new_symbols[i][0] == '\0') {
      reject_element(i, nullptr, "symbol");
    }
    getIntAttribute(attributes, L"valency", &new_valency[i]);

    CXmlNodeList list = e.getElementsByTagName(L"isotope");
    const int m = list.length();
    if (m == 0) reject_element(i, new_symbols[i], "isotope");
    new_isotopes[i] = m;
    new_masses[i] = table_array<double>(m);
    new_abundances[i] = table_array<double>(m);
    new_average[i] = 0.0;
    for (int j = 0; j < m; ++j) {
      CXmlAttributeMap t = list.item(j).asElement().attributes();
      getDoubleAttribute(t, L"mass", &new_masses[i][j]);
      getDoubleAttribute(t, L"abund", &new_abundances[i][j]);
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
