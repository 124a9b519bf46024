// The element table built from the <elements> section.
#include "chemconfig/element_table.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "chemconfig/config_loader.h"
#include "platform/xml_document.h"
#include "support/child_process.h"
#include "support/config_fixture.h"

namespace {

std::string config_with_elements(const std::string& elements) {
  return "<?xml version=\"1.0\"?>\n<pxconfig>\n<elements>\n" + elements +
         "</elements>\n" + ptxtest::kPlainAminoAcids +
         "\n<modifications/>\n</pxconfig>\n";
}

const char kBanner[] = "\nERROR MESSAGE\n-------------\n\n";

// The derived masses: the first isotope decides monoisotopic and nominal, halves round up,
// the average is the abundance-weighted sum.
TEST(ElementTable, MassesOfEachElement) {
  ptxtest::use_config(config_with_elements(R"(
  <element symbol="C" valency="4">
    <isotope mass="12.0" abund="0.9893"/><isotope mass="13.0033548378" abund="0.0107"/>
  </element>
  <element symbol="Cr" valency="4">
    <isotope mass="13.0033548378" abund="0.0107"/><isotope mass="12.0" abund="0.9893"/>
  </element>
  <element symbol="X" valency="1"><isotope mass="2.5" abund="1"/></element>
  <element symbol="O" valency="2"><isotope mass="15.9949146221" abund="1.0"/></element>
  <element symbol="Y"><isotope/></element>
)"));
  ensure_elements_loaded();
  ASSERT_EQ(elements_loaded, 1);
  ASSERT_EQ(element_count, 5);

  struct Row {
    const char* symbol;
    int valency;
    int isotopes;
    double mono, nominal, average;
  };
  const Row rows[] = {
      {"C", 4, 2, 12.0, 12.0, 12.0107358968},
      {"Cr", 4, 2, 13.0033548378, 13.0, 12.0107358968},
      {"X", 1, 1, 2.5, 3.0, 2.5},
      {"O", 2, 1, 15.9949146221, 16.0, 15.9949146221},
      {"Y", 0, 1, 0.0, 0.0, 0.0},  // absent valency, mass and abundance read 0
  };
  for (int i = 0; i < element_count; ++i) {
    SCOPED_TRACE(rows[i].symbol);
    EXPECT_STREQ(element_symbols[i], rows[i].symbol);
    EXPECT_EQ(element_valency[i], rows[i].valency);
    EXPECT_EQ(isotope_count[i], rows[i].isotopes);
    EXPECT_NEAR(monoisotopic_mass[i], rows[i].mono, 5e-11);
    EXPECT_EQ(nominal_mass[i], rows[i].nominal);
    EXPECT_NEAR(average_mass[i], rows[i].average, 5e-11);
    EXPECT_EQ(isotope_mass[i][0], monoisotopic_mass[i]);
  }
  EXPECT_EQ(isotope_abundance[1][1], 0.9893);

  // The formula element list refers to the builder's arrays.
  EXPECT_EQ(formula_elements.count, element_count);
  EXPECT_EQ(formula_elements.symbols, element_symbols);
  EXPECT_EQ(formula_elements.valency, element_valency);
  EXPECT_EQ(formula_elements.isotope_count, isotope_count);
  EXPECT_EQ(formula_elements.isotope_mass, isotope_mass);
  EXPECT_EQ(formula_elements.isotope_abundance, isotope_abundance);
  EXPECT_EQ(formula_elements.monoisotopic_mass, monoisotopic_mass);
  EXPECT_EQ(formula_elements.nominal_mass, nominal_mass);
  EXPECT_EQ(formula_elements.average_mass, average_mass);
  EXPECT_STREQ(hydrogen_symbol, "H");
}

TEST(ElementTable, DuplicateSymbolsStayInDocumentOrder) {
  ptxtest::use_config(config_with_elements(R"(
  <element symbol="H" valency="1"><isotope mass="1.0078250319" abund="1"/></element>
  <element symbol="H" valency="7"><isotope mass="2.0141017779" abund="1"/></element>
)"));
  ensure_elements_loaded();
  ASSERT_EQ(element_count, 2);
  EXPECT_STREQ(element_symbols[0], "H");
  EXPECT_STREQ(element_symbols[1], "H");
  EXPECT_EQ(element_valency[0], 1);
  EXPECT_EQ(element_valency[1], 7);
  EXPECT_EQ(monoisotopic_mass[1], 2.0141017779);
}

// An <elements> section without elements: an empty table, no arrays, status 0.
TEST(ElementTable, EmptySection) {
  ptxtest::use_config(config_with_elements(""));
  char** symbols = reinterpret_cast<char**>(1);
  int count = -1;
  int* valency = nullptr;
  int* isotopes = nullptr;
  double** masses = nullptr;
  double** abundances = nullptr;
  double* mono = nullptr;
  double* nominal = nullptr;
  double* average = nullptr;
  EXPECT_EQ(initialise_mass_calculations(&symbols, &count, &valency, &isotopes, &masses,
                                         &abundances, &mono, &nominal, &average),
            0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(symbols, nullptr);
  EXPECT_EQ(valency, nullptr);
  EXPECT_EQ(isotopes, nullptr);
  EXPECT_EQ(masses, nullptr);
  EXPECT_EQ(abundances, nullptr);
  EXPECT_EQ(mono, nullptr);
  EXPECT_EQ(nominal, nullptr);
  EXPECT_EQ(average, nullptr);
  EXPECT_EQ(element_count, 0);
  EXPECT_EQ(swap_element_data("C", "N"), -1);
}

TEST(ElementTable, SwapOnTableNotBuiltIsRefused) { EXPECT_EQ(swap_element_data("N", "Nx"), -1); }

// swap_element_data exchanges everything but the symbols, a second call restores, and a
// refused call changes nothing.
TEST(ElementTable, SwapElementData) {
  ptxtest::use_config(config_with_elements(R"(
  <element symbol="C" valency="4"><isotope mass="12.0" abund="1"/></element>
  <element symbol="N" valency="3">
    <isotope mass="14.0030740052" abund="0.99632"/><isotope mass="15.0001088984" abund="0.00368"/>
  </element>
  <element symbol="Nx" valency="5"><isotope mass="15.0001088984" abund="1.0"/></element>
)"));
  ensure_elements_loaded();
  ASSERT_EQ(element_count, 3);

  struct Snapshot {
    char* symbol[3];
    int valency[3], isotopes[3];
    double* masses[3];
    double* abundances[3];
    double mono[3], nominal[3], average[3];
  };
  auto take = [] {
    Snapshot s;
    for (int i = 0; i < 3; ++i) {
      s.symbol[i] = element_symbols[i];
      s.valency[i] = element_valency[i];
      s.isotopes[i] = isotope_count[i];
      s.masses[i] = isotope_mass[i];
      s.abundances[i] = isotope_abundance[i];
      s.mono[i] = monoisotopic_mass[i];
      s.nominal[i] = nominal_mass[i];
      s.average[i] = average_mass[i];
    }
    return s;
  };
  // Expects the table to be `before` with the entries at a and b exchanged (a == b: unchanged).
  auto expect_table = [&take](const Snapshot& before, int a, int b) {
    Snapshot now = take();
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const int from = i == a ? b : i == b ? a : i;
      EXPECT_EQ(now.symbol[i], before.symbol[i]);
      EXPECT_EQ(now.valency[i], before.valency[from]);
      EXPECT_EQ(now.isotopes[i], before.isotopes[from]);
      EXPECT_EQ(now.masses[i], before.masses[from]);
      EXPECT_EQ(now.abundances[i], before.abundances[from]);
      EXPECT_EQ(now.mono[i], before.mono[from]);
      EXPECT_EQ(now.nominal[i], before.nominal[from]);
      EXPECT_EQ(now.average[i], before.average[from]);
    }
  };
  const Snapshot original = take();

  EXPECT_EQ(swap_element_data("N", "Nx"), 0);
  expect_table(original, 1, 2);
  EXPECT_EQ(monoisotopic_mass[1], 15.0001088984);
  EXPECT_STREQ(element_symbols[1], "N");
  EXPECT_EQ(swap_element_data("N", "Nx"), 0);
  expect_table(original, 0, 0);

  const struct {
    const char* name1;
    const char* name2;
  } refused[] = {{"N", "Q"}, {"Q", "N"}, {"N", "N"}, {"n", "Nx"}, {"", "N"}};
  for (const auto& r : refused) {
    SCOPED_TRACE(std::string(r.name1) + "," + r.name2);
    EXPECT_EQ(swap_element_data(r.name1, r.name2), -1);
    expect_table(original, 0, 0);
  }
}

TEST(ElementTable, HydrogenSymbolFollowsTheLoaderFlag) {
  ptxtest::use_config(
      config_with_elements("<element symbol=\"H\" valency=\"1\"><isotope mass=\"1.0078250319\" "
                           "abund=\"1\"/></element>"));
  EXPECT_EQ(load_configuration(nullptr, 0, nullptr, 0, "", 1), 0);
  EXPECT_EQ(lowercase_hydrogen, 1);
  EXPECT_EQ(elements_loaded, 1);
  EXPECT_STREQ(hydrogen_symbol, "h");
}

TEST(ElementTable, NoElementsSectionRaisesEPointer) {
  ptxtest::use_config(std::string("<pxconfig>") + ptxtest::kPlainAminoAcids + "</pxconfig>");
  try {
    ensure_elements_loaded();
    FAIL() << "no ConfigDocumentError";
  } catch (const ConfigDocumentError& e) {
    EXPECT_EQ(e.status(), E_POINTER);
  }
  EXPECT_EQ(elements_loaded, 0);
  EXPECT_EQ(config_loaded, 1);
}

// An element the table cannot hold ends the process with a message naming it; the
// configuration must be mended.
TEST(ElementTable, ElementWithoutSymbolOrIsotopeIsFatal) {
  const struct {
    const char* name;
    const char* elements;
    const char* message;  // after "<br><b>ERROR:</b> Element "; DIR stands for the directory
  } cases[] = {
      {"no symbol",
       "<element symbol=\"C\"><isotope mass=\"12\" abund=\"1\"/></element>\n"
       "<element valency=\"2\"><isotope mass=\"16\" abund=\"1\"/></element>\n",
       "2 of the &lt;elements&gt; section in DIR/pxconfig.xml has no symbol.\n"},
      {"empty symbol", "<element symbol=\"\"><isotope mass=\"16\" abund=\"1\"/></element>\n",
       "1 of the &lt;elements&gt; section in DIR/pxconfig.xml has no symbol.\n"},
      {"no isotope",
       "<element symbol=\"C\"><isotope mass=\"12\" abund=\"1\"/></element>\n"
       "<element symbol=\"S&amp;&lt;\" valency=\"2\"></element>\n",
       "2 (S&amp;&lt;) of the &lt;elements&gt; section in DIR/pxconfig.xml has no isotope.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = ptxtest::use_config(config_with_elements(c.elements));
    ptxtest::ChildResult r = ptxtest::run_in_child([] {
      errno = 0;
      ensure_elements_loaded();
    });
    std::string message = c.message;
    message.replace(message.find("DIR"), 3, dir);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, std::string(kBanner) + "<br><b>ERROR:</b> Element " + message);
  }
}

}  // namespace
