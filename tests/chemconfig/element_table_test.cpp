// The element table built from the <elements> section. The table is built once per process,
// so every case that builds one runs in a process of its own.
#include "chemconfig/element_table.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>

#include "chemconfig/config_loader.h"
#include "formula/formula.h"
#include "platform/xml_document.h"
#include "support/child_process.h"
#include "support/config_fixture.h"
#include "support/expected_texts.h"

namespace {

using ptxtest::ConfigDir;

// The elements go in as raw XML, so a caller must escape markup itself, as the cases with "&lt;"
// in a symbol do. The amino acids and the empty modifications stay the same for each caller, so
// whatever differs between two configurations built here comes from the elements section.
std::string config_with_elements(const std::string& elements) {
  return "<?xml version=\"1.0\"?>\n<pxconfig>\n<elements>\n" + elements + "</elements>\n" +
         ptxtest::kPlainAminoAcids + "\n<modifications/>\n</pxconfig>\n";
}

// Runs body in a fresh process whose parameters directory holds a configuration with the
// given <elements> content.
::testing::AssertionResult with_elements(const std::string& elements,
                                         const std::function<void()>& body) {
  // The directory is made in the parent and held by a local variable, so it outlives the child
  // that reads it; both lambdas may therefore capture by reference. Selecting it happens inside
  // the child and before body, because the first request in body may already read the
  // configuration.
  ConfigDir dir(config_with_elements(elements));
  return ptxtest::in_fresh_process([&] {
    dir.use();
    body();
  });
}

// What building the table from the given elements writes, in a child with errno 0.
ptxtest::ChildResult build_in_child(const ConfigDir& dir) {
  // The result carries the child's exit status and its output, which lets a caller check a build
  // that ends the process. A fatal build would otherwise take the whole test run with it.
  return ptxtest::run_in_child([&dir] {
    dir.use();
    // Cleared after use() and right before the build, so a value left by preparing the directory
    // cannot add system text to the message under test.
    errno = 0;
    ensure_elements_loaded();
  });
}

// The derived masses: the first isotope decides monoisotopic and nominal, halves round up,
// the average is the abundance-weighted sum.
TEST(ElementTable, MassesOfEachElement) {
  // C and Cr hold the same two isotopes in opposite order. This separates what depends on order
  // from what does not: monoisotopic is 12.0 against 13.0033548378 and nominal 12 against 13,
  // while both averages are 12.0 * 0.9893 + 13.0033548378 * 0.0107 = 12.0107358968 after rounding.
  EXPECT_TRUE(
      with_elements(R"(
  <element symbol="C" valency="4">
    <isotope mass="12.0" abund="0.9893"/><isotope mass="13.0033548378" abund="0.0107"/>
  </element>
  <element symbol="Cr" valency="4">
    <isotope mass="13.0033548378" abund="0.0107"/><isotope mass="12.0" abund="0.9893"/>
  </element>
  <element symbol="X" valency="1"><isotope mass="2.5" abund="1"/></element>
  <element symbol="O" valency="2"><isotope mass="15.9949146221" abund="1.0"/></element>
  <element symbol="Y"><isotope mass="1e-300"/></element>
)",
                    [] {
                      ensure_elements_loaded();
                      ASSERT_EQ(elements_loaded, 1);
                      // ASSERT, not EXPECT: the loop below runs to element_count, and a count
                      // above 5 would read past the end of rows.
                      ASSERT_EQ(element_count, 5);

                      struct Row {
                        const char* symbol;
                        int valency;
                        int isotopes;
                        double mono, nominal, average;
                      };
                      // Rows stand in the order of the elements in the section, since row i is
                      // compared with table entry i. X shows the rounding of a half, 2.5 to 3. Y
                      // shows a mass so small that it rounds to a nominal 0, and its average is 0
                      // because its abundance is 0.
                      const Row rows[] = {
                          {"C", 4, 2, 12.0, 12.0, 12.0107358968},
                          {"Cr", 4, 2, 13.0033548378, 13.0, 12.0107358968},
                          {"X", 1, 1, 2.5, 3.0, 2.5},
                          {"O", 2, 1, 15.9949146221, 16.0, 15.9949146221},
                          {"Y", 0, 1, 1e-300, 0.0, 0.0},  // absent valency and abundance read 0
                      };
                      for (int i = 0; i < element_count; ++i) {
                        SCOPED_TRACE(rows[i].symbol);
                        EXPECT_STREQ(element_symbols[i], rows[i].symbol);
                        EXPECT_EQ(element_valency[i], rows[i].valency);
                        EXPECT_EQ(isotope_count[i], rows[i].isotopes);
                        // The tolerance covers expected values written to ten decimals: the exact
                        // average of C is 12.01073589676..., about 4e-11 from the literal. Nominal
                        // masses are whole numbers, which a double holds exactly, so they are
                        // compared without one.
                        EXPECT_NEAR(monoisotopic_mass[i], rows[i].mono, 5e-11);
                        EXPECT_EQ(nominal_mass[i], rows[i].nominal);
                        EXPECT_NEAR(average_mass[i], rows[i].average, 5e-11);
                        EXPECT_EQ(isotope_mass[i][0], monoisotopic_mass[i]);
                      }
                      // The first index is the element and the second the isotope, both from 0:
                      // this is the second isotope of Cr, and it shows that isotopes keep the
                      // order of the document.
                      EXPECT_EQ(isotope_abundance[1][1], 0.9893);

                      // The formula element list refers to the builder's arrays.
                      EXPECT_EQ(formula_elements.count, element_count);
                      // These compare addresses, not contents. Equal pointers mean that a later
                      // change to the builder's arrays, such as a swap, is seen through
                      // formula_elements too; a copy with equal values would fail here.
                      EXPECT_EQ(formula_elements.symbols, element_symbols);
                      EXPECT_EQ(formula_elements.valency, element_valency);
                      EXPECT_EQ(formula_elements.isotope_count, isotope_count);
                      EXPECT_EQ(formula_elements.isotope_mass, isotope_mass);
                      EXPECT_EQ(formula_elements.isotope_abundance, isotope_abundance);
                      EXPECT_EQ(formula_elements.monoisotopic_mass, monoisotopic_mass);
                      EXPECT_EQ(formula_elements.nominal_mass, nominal_mass);
                      EXPECT_EQ(formula_elements.average_mass, average_mass);
                      // The symbol is "H" although this section defines no hydrogen, so it does
                      // not come from the table.
                      EXPECT_STREQ(hydrogen_symbol, "H");
                    }));
}

// An <elements> section without elements: an empty table, no arrays, status 0.
TEST(ElementTable, EmptySection) {
  EXPECT_TRUE(with_elements("", [] {
    // A non-null pointer and a count of -1 go in, so the null and the 0 checked below must have
    // been written by the call. The pointer is a marker and must not be dereferenced.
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
    // With no entries neither name can be found, so the swap is refused.
    EXPECT_EQ(swap_element_data("C", "N"), -1);
  }));
}

// Runs in the test process itself and needs a table that was not built there. A new case that
// builds one outside a child would break this one, depending on the order of the tests.
TEST(ElementTable, SwapOnTableNotBuiltIsRefused) { EXPECT_EQ(swap_element_data("N", "Nx"), -1); }

// swap_element_data exchanges everything but the symbols, a second call restores, and a
// refused call changes nothing.
TEST(ElementTable, SwapElementData) {
  // N and Nx differ in valency (3 and 5), number of isotopes (2 and 1) and masses, so a field left
  // out of the exchange shows up. C is the bystander that must stay as it is.
  EXPECT_TRUE(
      with_elements(R"(
  <element symbol="C" valency="4"><isotope mass="12.0" abund="1"/></element>
  <element symbol="N" valency="3">
    <isotope mass="14.0030740052" abund="0.99632"/><isotope mass="15.0001088984" abund="0.00368"/>
  </element>
  <element symbol="Nx" valency="5"><isotope mass="15.0001088984" abund="1.0"/></element>
)",
                    [] {
                      ensure_elements_loaded();
                      ASSERT_EQ(element_count, 3);

                      // Holds the pointers to symbols and isotope rows, not what they point to.
                      // Comparing them later shows whether the rows themselves were exchanged or
                      // put back, not just whether equal numbers are in place.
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
                      // Expects the table to be `before` with the entries at a and b exchanged (a
                      // == b: unchanged).
                      auto expect_table = [&take](const Snapshot& before, int a, int b) {
                        Snapshot now = take();
                        for (int i = 0; i < 3; ++i) {
                          SCOPED_TRACE(i);
                          // The index whose old data entry i should now hold. With a = 1 and b =
                          // 2, entries 0, 1, 2 take from 0, 2, 1; with a == b each entry takes
                          // from itself. Symbols are compared at i, not at from, since they stay
                          // in place.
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
                      // Literal values, independent of the snapshot helper: the entry still named
                      // N now has the mass of Nx.
                      EXPECT_EQ(monoisotopic_mass[1], 15.0001088984);
                      EXPECT_STREQ(element_symbols[1], "N");
                      EXPECT_EQ(swap_element_data("N", "Nx"), 0);
                      expect_table(original, 0, 0);

                      // An unknown name in second and in first place, the same name twice, a name
                      // that differs in case only, and an empty name. The table is compared after
                      // each call, so a swap that exchanged some fields before refusing would be
                      // caught at the pair that caused it.
                      const struct {
                        const char* name1;
                        const char* name2;
                      } refused[] = {{"N", "Q"}, {"Q", "N"}, {"N", "N"}, {"n", "Nx"}, {"", "N"}};
                      for (const auto& r : refused) {
                        SCOPED_TRACE(std::string(r.name1) + "," + r.name2);
                        EXPECT_EQ(swap_element_data(r.name1, r.name2), -1);
                        expect_table(original, 0, 0);
                      }
                    }));
}

TEST(ElementTable, HydrogenSymbolFollowsTheLoaderFlag) {
  EXPECT_TRUE(with_elements(
      "<element symbol=\"H\" valency=\"1\"><isotope mass=\"1.0078250319\" abund=\"1\"/></element>",
      [] {
        // The last argument is the flag that turns the hydrogen symbol to "h", although the
        // section itself spells the element "H". No separate call builds the table: the load does
        // it, as elements_loaded shows.
        EXPECT_EQ(load_configuration(nullptr, 0, nullptr, 0, "", 1), 0);
        EXPECT_EQ(lowercase_hydrogen, 1);
        EXPECT_EQ(elements_loaded, 1);
        EXPECT_STREQ(hydrogen_symbol, "h");
      }));
}

TEST(ElementTable, NoElementsSectionRaisesEPointer) {
  // Written out by hand because config_with_elements always adds an elements section, even for
  // empty content. A missing section raises an exception, whereas an empty one gives an empty
  // table.
  ConfigDir dir(std::string("<pxconfig>") + ptxtest::kPlainAminoAcids + "</pxconfig>");
  EXPECT_TRUE(ptxtest::in_fresh_process([&] {
    dir.use();
    try {
      ensure_elements_loaded();
      FAIL() << "no ConfigDocumentError";
    } catch (const ConfigDocumentError& e) {
      EXPECT_EQ(e.status(), E_POINTER);
    }
    // The two flags part here: the configuration counts as loaded, while the table does not
    // because its build was left by the exception.
    EXPECT_EQ(elements_loaded, 0);
    EXPECT_EQ(config_loaded, 1);
  }));
}

// An out-of-range valency is held at the 32-bit limit and leaves errno alone: a later,
// unrelated fatal message carries no system text of it. (Masses out of the range of a double
// are refused below, with no system text either.)
TEST(ElementTable, OutOfRangeValencyLeavesErrnoAlone) {
  ConfigDir dir(config_with_elements(
      "<element symbol=\"C\" valency=\"99999999999\"><isotope mass=\"12\" abund=\"1\"/>"
      "</element>\n<element symbol=\"H\" valency=\"-99999999999\"><isotope mass=\"1\"/>"
      "</element>"));
  ptxtest::ChildResult r = ptxtest::run_in_child([&dir] {
    dir.use();
    errno = 0;
    ensure_elements_loaded();
    // Printed before the fatal call so that one exact comparison of the output covers both the
    // limited valencies and the message that follows them.
    std::printf("%d %d", element_valency[0], element_valency[1]);
    // No element Xx is defined, so this ends the child with status 1. An errno still set by the
    // valency conversion would appear as system text in this message and break the comparison.
    formula_monoisotopic_mass("Xx1");
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out, "2147483647 -2147483648\n<BR>temp_element: Xx" + ptxtest::kErrorBanner +
                       "\nThe element: Xx is not defined in the file . The element was present "
                       "in the formula: Xx1." +
                       ptxtest::kPleaseNotify);
}

// An element the table cannot use ends the process with a message naming it and its place
// (from 1) in the section; the configuration must be mended. Isotope values at their limits
// and one past them.
TEST(ElementTable, UnusableElementsAreFatal) {
  // A valid element placed first, so that the faulty one is usually number 2 and a message that
  // always named element 1 would fail.
  const std::string kC = "<element symbol=\"C\"><isotope mass=\"12\" abund=\"1\"/></element>\n";
  // An element "S" whose second isotope has the given attributes.
  const auto second_isotope = [&kC](const std::string& attributes) {
    // The first isotope is valid, so the fault lies in isotope 2 of element 2. The attributes go
    // in unchanged, which lets a case leave out the mass or the abundance altogether.
    return kC + "<element symbol=\"S\"><isotope mass=\"32\" abund=\"0.9\"/><isotope " + attributes +
           "/></element>\n";
  };
  // Messages are HTML, so the section name is expected in escaped form, as are symbols and values
  // taken from the configuration.
  const std::string kPlace = "Isotope 2 of element 2 (S) of the &lt;elements&gt; section in ";
  const std::string kBadMass = ": a mass is a finite number above 0.\n";
  const std::string kBadAbund = ": an abundance is a finite number of 0 or more.\n";
  const struct {
    const char* name;
    std::string elements;
    std::string message;  // after "<br><b>ERROR:</b> "; DIR stands for the directory; empty:
                          // the table is built
  } cases[] = {
      {"no symbol", kC + "<element valency=\"2\"><isotope mass=\"16\" abund=\"1\"/></element>\n",
       "Element 2 of the &lt;elements&gt; section in DIR/pxconfig.xml has no symbol.\n"},
      {"empty symbol", "<element symbol=\"\"><isotope mass=\"16\" abund=\"1\"/></element>\n",
       "Element 1 of the &lt;elements&gt; section in DIR/pxconfig.xml has no symbol.\n"},
      {"no isotope", kC + "<element symbol=\"S&amp;&lt;\" valency=\"2\"></element>\n",
       "Element 2 (S&amp;&lt;) of the &lt;elements&gt; section in DIR/pxconfig.xml has no "
       "isotope.\n"},
      // A symbol defined twice would weigh a formula wrongly ('C2 H4' would count the second
      // C once).
      {"a symbol defined twice",
       kC + "<element symbol=\"H\"><isotope mass=\"1\" abund=\"1\"/></element>\n" + kC,
       "Elements 1 and 3 of the &lt;elements&gt; section in DIR/pxconfig.xml have the same "
       "symbol (C).\n"},
      {"a symbol defined twice, escaped",
       "<element symbol=\"&lt;X\"><isotope mass=\"1\"/></element>\n"
       "<element symbol=\"&lt;X\"><isotope mass=\"2\"/></element>\n",
       "Elements 1 and 2 of the &lt;elements&gt; section in DIR/pxconfig.xml have the same "
       "symbol (&lt;X).\n"},
      {"symbols that differ in case", kC + "<element symbol=\"c\"><isotope mass=\"1\"/></element>",
       ""},

      // The mass: present, a finite number above 0.
      {"mass just above 0", second_isotope("mass=\"4.9e-324\" abund=\"0.1\""), ""},
      {"mass with white space", second_isotope("mass=\" 33.5 \" abund=\"0.1\""), ""},
      {"mass 0", second_isotope("mass=\"0\" abund=\"0.1\""),
       kPlace + "DIR/pxconfig.xml has an invalid mass (0)" + kBadMass},
      {"negative mass", second_isotope("mass=\"-1\""),
       kPlace + "DIR/pxconfig.xml has an invalid mass (-1)" + kBadMass},
      {"absent mass", second_isotope("abund=\"0.1\""), kPlace + "DIR/pxconfig.xml has no mass.\n"},
      {"empty mass", second_isotope("mass=\"\" abund=\"0.1\""),
       kPlace + "DIR/pxconfig.xml has no mass.\n"},
      {"blank mass", second_isotope("mass=\"  \""), kPlace + "DIR/pxconfig.xml has no mass.\n"},
      {"mass not a number", second_isotope("mass=\"abc\""),
       kPlace + "DIR/pxconfig.xml has an invalid mass (abc)" + kBadMass},
      {"mass with text after the number", second_isotope("mass=\"12abc\""),
       kPlace + "DIR/pxconfig.xml has an invalid mass (12abc)" + kBadMass},
      {"mass nan", second_isotope("mass=\"nan\""),
       kPlace + "DIR/pxconfig.xml has an invalid mass (nan)" + kBadMass},
      {"mass inf", second_isotope("mass=\"inf\""),
       kPlace + "DIR/pxconfig.xml has an invalid mass (inf)" + kBadMass},
      {"mass beyond the range of a double", second_isotope("mass=\"1e999\""),
       kPlace + "DIR/pxconfig.xml has an invalid mass (1e999)" + kBadMass},
      {"mass below the range of a double", second_isotope("mass=\"1e-400\""),
       kPlace + "DIR/pxconfig.xml has an invalid mass (1e-400)" + kBadMass},
      {"mass escaped", second_isotope("mass=\"&lt;b&gt;\""),
       kPlace + "DIR/pxconfig.xml has an invalid mass (&lt;b&gt;)" + kBadMass},

      // The abundance: absent (0), or a finite number of 0 or more.
      {"abundance absent", second_isotope("mass=\"33\""), ""},
      {"abundance 0", second_isotope("mass=\"33\" abund=\"0\""), ""},
      {"abundance -0.0001", second_isotope("mass=\"33\" abund=\"-0.0001\""),
       kPlace + "DIR/pxconfig.xml has an invalid abundance (-0.0001)" + kBadAbund},
      {"abundance empty", second_isotope("mass=\"33\" abund=\"\""),
       kPlace + "DIR/pxconfig.xml has an invalid abundance ()" + kBadAbund},
      {"abundance not a number", second_isotope("mass=\"33\" abund=\"abc\""),
       kPlace + "DIR/pxconfig.xml has an invalid abundance (abc)" + kBadAbund},
      {"abundance nan", second_isotope("mass=\"33\" abund=\"nan\""),
       kPlace + "DIR/pxconfig.xml has an invalid abundance (nan)" + kBadAbund},
      {"abundance inf", second_isotope("mass=\"33\" abund=\"inf\""),
       kPlace + "DIR/pxconfig.xml has an invalid abundance (inf)" + kBadAbund},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own directory and its own child, because a process builds the table once
    // and a fatal case ends it.
    ConfigDir dir(config_with_elements(c.elements));
    ptxtest::ChildResult r = build_in_child(dir);
    // An accepted value must pass silently: status 0 and no output at all, so a mere warning would
    // also fail.
    if (c.message.empty()) {
      EXPECT_EQ(r.exit_status, 0) << r.out;
      EXPECT_EQ(r.out, "");
      continue;
    }
    std::string message = c.message;
    // Replaces the first DIR only, so a message must hold it exactly once. A non-empty message
    // without it would make find return npos and replace throw std::out_of_range.
    message.replace(message.find("DIR"), 3, dir.path());
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, ptxtest::kErrorBanner + "<br><b>ERROR:</b> " + message);
  }
}

// One mass="nan" on an element no formula names used to make every mass NaN, the empty
// formula's too; now the table is refused, and a table without it weighs as it should.
TEST(ElementTable, ANotANumberMassPoisonsNothing) {
  // Q has a mass but abundance 0 and stands in no formula except its own, so it must leave the
  // masses of the others untouched.
  EXPECT_TRUE(
      with_elements("<element symbol=\"C\"><isotope mass=\"12\" abund=\"1\"/></element>\n"
                    "<element symbol=\"H\"><isotope mass=\"1.0078250321\" abund=\"1\"/></element>\n"
                    "<element symbol=\"Q\"><isotope mass=\"7\" abund=\"0\"/></element>\n",
                    [] {
                      EXPECT_EQ(formula_monoisotopic_mass(""), 0.0);
                      // 2 * 12 + 4 * 1.0078250321 = 28.0313001284. The comparison allows a few
                      // units in the last place, as the sum is rounded in binary.
                      EXPECT_DOUBLE_EQ(formula_monoisotopic_mass("C2 H4"), 28.0313001284);
                      // The weighted sum is 7 * 0 = 0. It is not divided by the total abundance,
                      // which would be 0 / 0 here and give NaN.
                      EXPECT_EQ(formula_average_mass("Q1"), 0.0);
                    }));
}

}  // namespace
