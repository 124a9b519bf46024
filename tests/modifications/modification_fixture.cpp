/*
 * Builds configuration XML as text and runs the loader over it, either in the calling process or
 * in a child process. A load that must succeed goes through load_with, which relies on the caller
 * having made a ConfigDir current and set the search mode beforehand. A load that must be refused
 * ends its process, so the refusal helpers do the whole sequence in a child and judge it by exit
 * status and output.
 */
#include "modification_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "chemconfig/config_loader.h"
#include "common/settings.h"
#include "support/child_process.h"
#include "support/config_fixture.h"
#include "support/expected_texts.h"

namespace ptxtest {

// The text of mods goes in verbatim, with no escaping. Some tests edit the result by searching for
// exact pieces, such as " </elements>" or the formula attribute of M, so a change of spacing or
// formula here can break them. The isotope numbers must stay equal to the constants in the header,
// from which expected masses are worked out.
std::string modification_config(const std::string& mods, bool with_modifications) {
  std::string xml = R"(<?xml version="1.0"?>
<pxconfig>
 <elements>
  <element symbol="H" valency="1">
   <isotope mass="1.00782503223" abund="0.999885"/><isotope mass="2.01410177812" abund="0.000115"/>
  </element>
  <element symbol="C" valency="4">
   <isotope mass="12.0000000" abund="0.9893"/><isotope mass="13.00335483507" abund="0.0107"/>
  </element>
  <element symbol="N" valency="3">
   <isotope mass="14.00307400443" abund="0.99636"/><isotope mass="15.00010889888" abund="0.00364"/>
  </element>
  <element symbol="O" valency="2">
   <isotope mass="15.99491461957" abund="0.99757"/><isotope mass="17.99915961286" abund="0.00205"/>
   <isotope mass="16.99913175650" abund="0.00038"/>
  </element>
  <element symbol="S" valency="2">
   <isotope mass="31.9720711744" abund="0.9499"/><isotope mass="33.967867004" abund="0.0425"/>
   <isotope mass="32.9714589098" abund="0.0075"/><isotope mass="35.96708071" abund="0.0001"/>
  </element>
  <element symbol="P" valency="5"><isotope mass="30.97376199842" abund="1"/></element>
  <element symbol="Cx" valency="4"><isotope mass="13.00335483507" abund="1"/></element>
  <element symbol="Nx" valency="3"><isotope mass="15.00010889888" abund="1"/></element>
 </elements>
 <aminoAcids>
  <aa symbol="A" id="Alanine" formula="C3 H5 N1 O1" pkCterm="3.55" pkNterm="7.59"/>
  <aa symbol="C" id="Cysteine" formula="C3 H5 N1 O1 S1" pkCterm="3.55" pkNterm="7.50" pkAside="9.00"/>
  <aa symbol="D" id="Aspartic acid" formula="C4 H5 N1 O3" pkCterm="4.55" pkNterm="7.50" pkAside="4.05"/>
  <aa symbol="E" id="Glutamic acid" formula="C5 H7 N1 O3" pkCterm="4.75" pkNterm="7.70" pkAside="4.45"/>
  <aa symbol="F" id="Phenylalanine" formula="C9 H9 N1 O1" pkCterm="3.55" pkNterm="7.50"/>
  <aa symbol="G" id="Glycine" formula="C2 H3 N1 O1" pkCterm="3.55" pkNterm="7.50"/>
  <aa symbol="H" id="Histidine" formula="C6 H7 N3 O1" pkCterm="3.55" pkNterm="7.50" pkBside="5.98"/>
  <aa symbol="I" id="Isoleucine" formula="C6 H11 N1 O1" pkCterm="3.55" pkNterm="7.50"/>
  <aa symbol="K" id="Lysine" formula="C6 H12 N2 O1" pkCterm="3.55" pkNterm="7.50" pkBside="10.00" AChain="a" BChain="b"/>
  <aa symbol="L" id="Leucine" formula="C6 H11 N1 O1" pkCterm="3.55" pkNterm="7.50"/>
  <aa symbol="M" id="Methionine" formula="C5 H9 N1 O1 S1" pkCterm="3.55" pkNterm="7.00"/>
  <aa symbol="N" id="Asparagine" formula="C4 H6 N2 O2" pkCterm="3.55" pkNterm="7.50"/>
  <aa symbol="P" id="Proline" formula="C5 H7 N1 O1" pkCterm="3.55" pkNterm="8.36"/>
  <aa symbol="Q" id="Glutamine" formula="C5 H8 N2 O2" pkCterm="3.55" pkNterm="7.50"/>
  <aa symbol="R" id="Arginine" formula="C6 H12 N4 O1" pkCterm="3.55" pkNterm="7.50" pkBside="12.00"/>
  <aa symbol="S" id="Serine" formula="C3 H5 N1 O2" pkCterm="3.55" pkNterm="6.93"/>
  <aa symbol="T" id="Threonine" formula="C4 H7 N1 O2" pkCterm="3.55" pkNterm="6.82"/>
  <aa symbol="V" id="Valine" formula="C5 H9 N1 O1" pkCterm="3.55" pkNterm="7.44"/>
  <aa symbol="W" id="Tryptophan" formula="C11 H10 N2 O1" pkCterm="3.55" pkNterm="7.50"/>
  <aa symbol="Y" id="Tyrosine" formula="C9 H9 N1 O2" pkCterm="3.55" pkNterm="7.50" pkAside="10.00"/>
 </aminoAcids>
)";
  // Leaving the section out drops mods altogether. An empty mods with the section kept is a
  // different case: names are then looked up and found undefined.
  if (with_modifications) xml += " <modifications>\n" + mods + " </modifications>\n";
  xml += "</pxconfig>\n";
  return xml;
}

// The loader records the array pointers it is given, so fixedModNames and variableModNames are
// usable only while these vectors live. A failed assertion returns from this helper alone and the
// calling test goes on.
void load_with(const std::vector<const char*>& fixed, const std::vector<const char*>& variable) {
  ASSERT_EQ(load_configuration(fixed.data(), static_cast<int>(fixed.size()), variable.data(),
                               static_cast<int>(variable.size()), nullptr, 0),
            0);
}

// In the default mode, "identity", variable modifications take no part unless the program enables
// them, so a refusal that comes from the variable list needs "variable".
void expect_load_refused(const std::string& mods, const std::vector<const char*>& fixed,
                         const std::vector<const char*>& variable, const std::string& message,
                         const char* mode) {
  expect_config_refused(modification_config(mods), fixed, variable, message, mode);
}

void expect_config_refused(const std::string& xml, const std::vector<const char*>& fixed,
                           const std::vector<const char*>& variable, const std::string& message,
                           const char* mode) {
  ConfigDir dir(xml);
  ChildResult child = run_in_child([&] {
    dir.use();
    put_search_mode(mode);
    // Nothing left in errno by the setup steps may carry into the load, whose output is compared
    // exactly.
    errno = 0;
    load_configuration(fixed.data(), static_cast<int>(fixed.size()), variable.data(),
                       static_cast<int>(variable.size()), nullptr, 0);
  });
  // A load that returns normally leaves the child with status 0, so a missing refusal fails here.
  EXPECT_EQ(child.exit_status, 1);
  EXPECT_EQ(child.out, kErrorBanner + message);
}

}  // namespace ptxtest
