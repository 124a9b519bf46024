/*
 * Holds the XML pieces of a small pxconfig.xml as raw string constants and joins them into one
 * document. The element table brings its own enclosing tag, while the residue and modification
 * lists are bare, so config_with supplies their tags and can slip a test's extra entries in before
 * each closing tag. The constants are shared and fixed, and each call builds a new string.
 */
#include "tool_fixture.h"

namespace ptxtest {

// The abundances of each element add up to 1, as 0.9499 + 0.0075 + 0.0425 + 0.0001 for S; keep
// that when editing an isotope.
const char kElements[] = R"(<elements>
  <element symbol="H" valency="1"><isotope mass="1.0078250321" abund="0.999885"/><isotope mass="2.0141017778" abund="0.000115"/></element>
  <element symbol="C" valency="4"><isotope mass="12.0" abund="0.9893"/><isotope mass="13.0033548378" abund="0.0107"/></element>
  <element symbol="N" valency="3"><isotope mass="14.0030740048" abund="0.99636"/><isotope mass="15.0001088982" abund="0.00364"/></element>
  <element symbol="O" valency="2"><isotope mass="15.9949146196" abund="0.99757"/><isotope mass="16.99913170" abund="0.00038"/><isotope mass="17.9991610" abund="0.00205"/></element>
  <element symbol="S" valency="2"><isotope mass="31.97207069" abund="0.9499"/><isotope mass="32.97145850" abund="0.0075"/><isotope mass="33.96786683" abund="0.0425"/><isotope mass="35.96708088" abund="0.0001"/></element>
  <element symbol="P" valency="5"><isotope mass="30.97376163" abund="1"/></element>
</elements>)";

const char kResidues[] = R"(
<aa symbol="A" id="Alanine" formula="C3 H5 N1 O1" pkCterm="2.35" pkNterm="9.87"/>
<aa symbol="C" id="Cysteine" formula="C3 H5 N1 O1 S1" pkAside="8.3"/>
<aa symbol="D" id="Aspartic acid" formula="C4 H5 N1 O3" pkAside="3.9"/>
<aa symbol="E" formula="C5 H7 N1 O3"/><aa symbol="F" formula="C9 H9 N1 O1"/>
<aa symbol="G" formula="C2 H3 N1 O1"/><aa symbol="H" formula="C6 H7 N3 O1"/>
<aa symbol="I" formula="C6 H11 N1 O1"/><aa symbol="K" formula="C6 H12 N2 O1"/>
<aa symbol="L" formula="C6 H11 N1 O1"/>
<aa symbol="M" id="Methionine" formula="C5 H9 N1 O1 S1" pkCterm="2.28" pkNterm="9.21"/>
<aa symbol="N" formula="C4 H6 N2 O2"/><aa symbol="P" formula="C5 H7 N1 O1"/>
<aa symbol="Q" formula="C5 H8 N2 O2"/><aa symbol="R" formula="C6 H12 N4 O1"/>
<aa symbol="S" formula="C3 H5 N1 O2"/><aa symbol="T" formula="C4 H7 N1 O2"/>
<aa symbol="V" formula="C5 H9 N1 O1"/><aa symbol="W" formula="C11 H10 N2 O1"/>
<aa symbol="Y" formula="C9 H9 N1 O2"/>
<aa symbol="o" id="Homoserine lactone" formula="C4 H6 O2"/>
)";

// A count may be negative: O-1 in Amidated takes one oxygen away while H1 and N1 are added.
const char kModifications[] = R"(
<mod id="Carbamidomethyl" formula="C2 H3 N1 O1" type="fixed"><site aa="C"/></mod>
<mod id="Oxidation" formula="O1" type="variable"><site aa="M"/></mod>
<mod id="Acetyl" formula="C2 H2 O1" type="fixed"><site aa="*" term="n"/></mod>
<mod id="Amidated" formula="H1 N1 O-1" type="variable"><site aa="*" term="c"/></mod>
<mod id="Phospho" formula="H1 O3 P1" type="variable"><site aa="S"/><site aa="T"/><site aa="Y"/></mod>
)";

std::string config_with(const std::string& extra_mods, const std::string& extra_residues) {
  // The first piece is made a std::string because two character arrays cannot be added with +.
  return std::string("<pxconfig>") + kElements + "<aminoAcids>" + kResidues + extra_residues +
         "</aminoAcids><modifications>" + kModifications + extra_mods +
         "</modifications></pxconfig>";
}

}  // namespace ptxtest
