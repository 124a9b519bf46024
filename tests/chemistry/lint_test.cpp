// The lint rules over a configuration document: each rule's code, severity and place, in the
// document's order, on small inline configurations; the stops among them; and the check of the
// built residue lists.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "chemconfig/config_loader.h"
#include "chemistry/lint_rules.h"
#include "platform/xml_document.h"
#include "support/child_process.h"
#include "support/config_fixture.h"

namespace ptxtest {
namespace {

// This name is only a label handed to the linter: the fixtures are really read from a ConfigDir
// path, which the expected rows could not spell out in advance. Findings about a whole section
// print it as their place text, as in "no-elements-section ... | lab/pxconfig.xml".
const char kFile[] = "lab/pxconfig.xml";  // what findings of a whole section name
// An empty string already has a meaning for config(): the section is written with nothing added or
// nothing in it. Leaving a section out therefore needs a value of its own, and the byte 0x01 is
// not a legal XML 1.0 character, so no real section text can equal it.
const std::string kNone = "\x01";         // a section left out

// Four elements stand here, at indices 0 to 3, so the first element a case adds is elements#4 and
// its text, when it has no symbol, says "element 5". The abundances of each element add up to 1
// (0.9893 + 0.0107 for C), so this base yields no finding of its own. Adding an element here, or
// reordering them, shifts the indices the rows expect.
const std::string kElements = R"(<elements>
<element symbol="H"><isotope mass="1.0078250319" abund="0.999885"/><isotope mass="2.0141017779" abund="0.000115"/></element>
<element symbol="C"><isotope mass="12" abund="0.9893"/><isotope mass="13.0033548378" abund="0.0107"/></element>
<element symbol="N"><isotope mass="14.0030740052" abund="0.99636"/><isotope mass="15.0001088984" abund="0.00364"/></element>
<element symbol="O"><isotope mass="15.9949146221" abund="1"/></element>
)";  // closed by config(), after the elements a case adds
// G is index 0 and K index 1, so a residue appended to this text starts at aminoAcids#2. A case
// that passes its own residues without this prefix starts again at 0. Both formulas use H, C, N
// and O alone, which kElements defines.
const std::string kResidues = R"(<aa symbol="G" formula="C2 H3 N1 O1"/><aa symbol="K" formula="C6 H12 N2 O1"/>)";
// Ox takes modifications#0, so a definition appended after it starts at #1. Its site names K: a
// residue list without K would add a site-unknown-residue row to the cases that keep this default.
const std::string kMods = R"(<mod id="Ox" formula="O1" type="variable"><site aa="K"/></mod>)";

// A configuration of the three sections (kNone leaves one out); more goes after them.
std::string config(const std::string& more_elements = "", const std::string& residues = kResidues,
                   const std::string& mods = kMods, const std::string& more = "") {
  std::string xml = "<pxconfig>";
  // kNone drops the whole section, the four base elements included, while "" keeps them and adds
  // nothing. The closing tag is written here because kElements leaves <elements> open.
  if (more_elements != kNone) xml += kElements + more_elements + "</elements>";
  if (residues != kNone) xml += "<aminoAcids>" + residues + "</aminoAcids>";
  if (mods != kNone) xml += "<modifications>" + mods + "</modifications>";
  // This text lands directly under the root, after the three sections. That is how a case places
  // an <aa> outside <aminoAcids>, or gives a section a second time.
  return xml + more + "</pxconfig>";
}

// The document of a configuration text, read from a file that lives as long as the object.
class Document {
 public:
  // Building dir_ first puts the text on disk, so the file exists by the time the body loads it.
  // The linter is then tested on a document that went through the library's own XML reader.
  explicit Document(const std::string& xml) : dir_(xml) {
    // A negative result from create ends the test at once, and load is not tried on a document
    // that was not made. Throwing with the text stops the case there; otherwise a typing error in
    // a fixture could pass for a configuration with no findings.
    if (CXmlDocument::create(&document_) < 0 ||
        !document_.load((dir_.path() + "/pxconfig.xml").c_str())) {
      throw std::runtime_error("fixture does not parse: " + xml);
    }
  }
  const CXmlDocument& get() const { return document_; }

 private:
  // Members are built in this order and destroyed in reverse: the directory exists before the
  // document is loaded from it, and the document is released before the directory object goes.
  ConfigDir dir_;
  CXmlDocument document_;
};

const char* severity_name(ptx::Severity s) {
  // There is no default label, so a compiler that checks enumerators can point out a severity
  // added later. kWarning leaves the switch for the return below it, which also gives the function
  // a value on every path; an unlisted value would therefore print as "warning".
  switch (s) {
    case ptx::Severity::kFatal:
      return "fatal";
    case ptx::Severity::kDocumentError:
      return "document-error";
    case ptx::Severity::kRefusal:
      return "refusal";
    case ptx::Severity::kWarning:
      break;
  }
  return "warning";
}

// A finding in one line: "code severity section#index id=ID @attribute every|one | place text".
std::string row(const ptx::Diagnostic& d) {
  // Empty fields keep their markers, so a finding on a whole section reads "elements#-1 id= @
  // every": index -1, no id, no attribute. The index counts from 0 while the place text counts
  // from 1, as in "elements#4 ... | element 5". The message is left out; worded() below covers it.
  return d.code + " " + severity_name(d.severity) + " " + d.place.section + "#" +
         std::to_string(d.place.index) + " id=" + d.place.id + " @" + d.place.attribute + " " +
         (d.every_selection ? "every" : "one") + " | " + d.place.text;
}

// Order is kept, so comparing the result with an expected list catches a missing, an extra and a
// misplaced finding alike.
std::vector<std::string> rows(const std::vector<ptx::Diagnostic>& findings) {
  std::vector<std::string> out;
  for (const ptx::Diagnostic& d : findings) out.push_back(row(d));
  return out;
}

// One type serves both table tests. The strings in findings are in the form of row() in the first
// and of worded() in the second, so a case cannot be moved between them unchanged. An empty list
// states that the fixture must be clean.
struct LintCase {
  const char* rule;
  std::string xml;
  ptx::LintScope scope;
  std::vector<std::string> findings;  // every finding, in order
};

// Each group of rules on its fixture; the rows are the whole result, in order. A stop of the
// build is fatal (a document error for a section it cannot do without), a definition's finding
// holds for the selections that apply it only.
TEST(Lint, EachRuleOnItsFixture) {
  const ptx::LintScope all = ptx::LintScope::everything();
  // used_by limits the definitions but leaves the element and residue sections in scope, which is
  // why both are switched off by hand below. No fixture defines "Absent": the last case expects no
  // row for it, so a selected id without a definition is not a lint finding.
  ptx::LintScope definitions_only = ptx::LintScope::used_by({"Ox", "Absent"});
  definitions_only.elements = false;
  definitions_only.residues = false;
  // The clean case comes first and shows that the base sections add nothing, so each row in a
  // later case comes from what that case changes. In the last case the sections hold more than is
  // reported: Pc with an abundance of 99.9, U without a formula, Cyc with its odd type and a
  // second <modifications> all stay silent. Only the second Ox, at #2, is found, for its repeated
  // id and its missing site. The first of two equal ids or symbols is not reported, the later one
  // is.
  const LintCase cases[] = {
      {"a clean configuration", config(), all, {}},
      {"isotope data that weighs wrongly: abundances far from 1, none above 0, a first isotope "
       "that is not the most abundant",
       config(R"(<element symbol="Pc"><isotope mass="1.0078250319" abund="99.9"/><isotope mass="2.01410178" abund="0.1"/></element>
<element symbol="Zr"><isotope mass="89.9047044"/><isotope mass="90.9056458" abund="0"/></element>
<element symbol="Lt"><isotope mass="6.015122" abund="0.1"/><isotope mass="7.016004" abund="0.9"/></element>)"),
       all,
       {"abundance-sum-far-from-one warning elements#4 id=Pc @abund every | element 'Pc'",
        "abundance-none-above-zero warning elements#5 id=Zr @abund every | element 'Zr'",
        "first-isotope-not-most-abundant warning elements#6 id=Lt @abund every | element 'Lt'"}},
      {"the element table's own refusals",
       config(R"(<element><isotope mass="1" abund="1"/></element>
<element symbol="C"><isotope mass="12" abund="1"/></element>
<element symbol="Ni"/>
<element symbol="Bm"><isotope abund="1"/><isotope mass="-2" abund="1"/><isotope mass="7.016004" abund="x"/></element>)"),
       all,
       {"element-no-symbol fatal elements#4 id= @symbol every | element 5",
        "element-symbol-twice fatal elements#5 id=C @symbol every | element 'C'",
        "element-no-isotope fatal elements#6 id=Ni @ every | element 'Ni'",
        "isotope-no-mass fatal elements#7 id=Bm @mass every | isotope 1 of element 'Bm'",
        "isotope-bad-mass fatal elements#7 id=Bm @mass every | isotope 2 of element 'Bm'",
        "isotope-bad-abundance fatal elements#7 id=Bm @abund every | isotope 3 of element 'Bm'"}},
      {"sections the build cannot do without; formulas then are not looked up",
       config(kNone, kNone), all,
       {"no-elements-section document-error elements#-1 id= @ every | lab/pxconfig.xml",
        "no-amino-acids-section document-error aminoAcids#-1 id= @ every | lab/pxconfig.xml"}},
      {"residues: what stops the build where it weighs them, the same rules as warnings where "
       "it does not",
       config("",
              R"(<aa symbol="G" formula="C2 H3 N1 O1 Zz1"/><aa symbol="K"/><aa symbol="U"/>
<aa symbol="A" formula="C3 H5 N1 O1"/><aa symbol="A" formula="C3 H5 N1 O1"/><aa/><aa symbol=""/>
<aa symbol="J" formula="Zz1"/><aa symbol="Y" formula="C99999999999"/><aa symbol="W" formula="C11,H10"/>)"),
       all,
       {"formula-undefined-element fatal aminoAcids#0 id=G @formula every | aa 'G'",
        "residue-no-composition fatal aminoAcids#1 id=K @formula every | aa 'K'",
        "residue-no-composition warning aminoAcids#2 id=U @formula every | aa 'U'",
        "residue-symbol-twice warning aminoAcids#4 id=A @symbol every | aa 'A'",
        "residue-no-symbol fatal aminoAcids#5 id= @symbol every | aa 6",
        "residue-empty-symbol warning aminoAcids#6 id= @symbol every | aa ''",
        "formula-undefined-element warning aminoAcids#7 id=J @formula every | aa 'J'",
        "formula-count-out-of-range fatal aminoAcids#8 id=Y @formula every | aa 'Y'",
        "formula-read-in-part warning aminoAcids#9 id=W @formula every | aa 'W'"}},
      {"a residue symbol outside 7 bits, a residue outside <aminoAcids>, sections given twice",
       config("", kResidues + "<aa symbol=\"\xC5\x81\" formula=\"\"/>", kMods,
              R"(<aa symbol="W" formula=""/><elements/><aminoAcids/><modifications/>)"),
       all,
       {"section-repeated warning elements#-1 id= @ every | lab/pxconfig.xml",
        "section-repeated warning aminoAcids#-1 id= @ every | lab/pxconfig.xml",
        "residue-outside-section warning #-1 id=W @ every | aa 'W'",
        "residue-symbol-not-7-bit fatal aminoAcids#2 id=? @symbol every | aa '?'",
        "section-repeated warning modifications#-1 id= @ every | lab/pxconfig.xml"}},
      {"definitions: attributes that differ from 'cyclic' or 'SILAC' in case only, "
       "useMetabolicIsotope reading as false, ids, types and sites",
       config("", kResidues,
              kMods + R"(<mod id="Cyc" formula="O1" type="Cyclic"><site aa="K"/></mod>
<mod id="Sil" formula="O1" type="fixed" DEQType="silac"><site aa="K"/></mod>
<mod id="Uno" formula="O1" type="fixed" useMetabolicIsotope=" No "><site aa="K"/></mod>
<mod id="Uyes" formula="O1" type="fixed" useMetabolicIsotope="1"><site aa="K"/></mod>
<mod id="Ox" formula="O2" type="variable"><site aa="G"/></mod>
<mod formula="O1" type="fixed"><site aa="K"/></mod>
<mod id="Notype" formula="O1"><site aa="K"/></mod>
<mod id="Nosite" formula="O1" type="fixed"/>
<mod id="Odd" formula="C2,H4" type="fixed"><site aa="J"/><site/><site aa="K" formula="Zz1 C1"/></mod>)"),
       all,
       {"type-case warning modifications#1 id=Cyc @type one | mod 'Cyc'",
        "deqtype-case warning modifications#2 id=Sil @DEQType one | mod 'Sil'",
        "metabolic-isotope-reads-false warning modifications#3 id=Uno @useMetabolicIsotope one "
        "| mod 'Uno'",
        "modification-id-twice warning modifications#5 id=Ox @id one | mod 'Ox'",
        "modification-no-id warning modifications#6 id= @id one | mod 7",
        "modification-no-type warning modifications#7 id=Notype @type one | mod 'Notype'",
        "modification-no-site warning modifications#8 id=Nosite @ one | mod 'Nosite'",
        "formula-read-in-part warning modifications#9 id=Odd @formula one | mod 'Odd'",
        "site-unknown-residue warning modifications#9 id=Odd @aa one | site 1 'J' of mod 'Odd'",
        "site-no-residue warning modifications#9 id=Odd @aa one | site 2 of mod 'Odd'",
        "formula-undefined-element warning modifications#9 id=Odd @formula one | site 3 'K' "
        "of mod 'Odd'"}},
      {"labelling definitions: element and isotope symbols of the table, no site needed",
       config("", kResidues,
              R"(<mod id="15N" type="fixed" element="N" isotope="Nx"/>
<mod id="NoElement" type="fixed" isotope="N"/>
<mod id="Good" type="fixed" element="N" isotope="N"/>)"),
       all,
       {"labelling-undefined-symbol warning modifications#0 id=15N @isotope one | mod '15N'",
        "labelling-no-symbol warning modifications#1 id=NoElement @element one | mod "
        "'NoElement'"}},
      {"a site's neutralLoss: read by annotation only, each formula a warning when it cannot "
       "be weighed (an undefined element, an empty item, a formula read in part); a clean one "
       "is no unknown attribute",
       config("", kResidues,
              R"(<mod id="Losses" formula="O1" type="fixed"><site aa="K" neutralLoss="H2 O1;H3 N1"/><site aa="G" neutralLoss="Zz1;;H2,O1"/></mod>)"),
       all,
       {"formula-undefined-element warning modifications#0 id=Losses @neutralLoss one | site 2 "
        "'G' of mod 'Losses'",
        "formula-read-in-part warning modifications#0 id=Losses @neutralLoss one | site 2 'G' "
        "of mod 'Losses'",
        "formula-read-in-part warning modifications#0 id=Losses @neutralLoss one | site 2 'G' "
        "of mod 'Losses'"}},
      {"a weighing command's scope: the selected definitions (each one with a selected id), "
       "neither the element table nor the residues",
       config(R"(<element symbol="Pc"><isotope mass="1" abund="99.9"/></element>)",
              kResidues + R"(<aa symbol="U"/>)",
              kMods + R"(<mod id="Cyc" formula="O1" type="Cyclic"><site aa="K"/></mod>
<mod id="Ox" formula="O1" type="Variable"/>)",
              "<modifications/>"),
       definitions_only,
       {"modification-id-twice warning modifications#2 id=Ox @id one | mod 'Ox'",
        "modification-no-site warning modifications#2 id=Ox @ one | mod 'Ox'"}},
  };
  // Each case gets its own document, so indices and repeated symbols are counted afresh and no
  // finding can come from an earlier fixture.
  for (const LintCase& c : cases) {
    SCOPED_TRACE(c.rule);
    const Document document(c.xml);
    const std::vector<ptx::Diagnostic> findings =
        ptx::lint_document(document.get(), c.scope, kFile);
    // The lists are compared whole, so a new rule that also fires on one of these fixtures fails
    // here until its row is added at the right position.
    EXPECT_EQ(rows(findings), c.findings);
    for (const ptx::Diagnostic& d : findings) {
      SCOPED_TRACE(row(d));
      // The rows leave the message out, so this asks only that there is one. Exact words are
      // compared in the test that uses worded().
      EXPECT_FALSE(d.message.empty());
      // The status is E_POINTER for a missing section the build cannot do without and 0 for
      // everything else, fatal findings included. A caller therefore cannot tell from the status
      // alone that a build would stop; it has to read the severity.
      EXPECT_EQ(d.status, d.severity == ptx::Severity::kDocumentError ? E_POINTER : 0);
    }
  }
}

// A finding with its words: "code severity @attribute | place: message", as check prints it.
std::string worded(const ptx::Diagnostic& d) {
  // Section, index, id and every_selection are left out because row() compares them in the other
  // tests, and the place text already names the element, residue or definition. What this form
  // adds is the message, word for word.
  return d.code + " " + severity_name(d.severity) + " @" + d.place.attribute + " | " +
         d.place.text + ": " + d.message;
}

std::vector<std::string> worded(const std::vector<ptx::Diagnostic>& findings) {
  std::vector<std::string> out;
  for (const ptx::Diagnostic& d : findings) out.push_back(worded(d));
  return out;
}

// What the weighing would get wrong while nothing stops it, each rule on its fixture with its
// exact words: isotope data (abundances that miss 1 by more than 0.001, masses that are no
// nuclide's, one that overflows a weighing, isotopes wider apart than a pattern spans), empty
// residue formulas, attributes the library does not read, values an edit or two from the one
// the library compares with, termini it does not apply. Every one is a warning.
TEST(Lint, WhatTheWeighingGetsWrong) {
  // The abundance limits, traced: 0.9793 + 0.0107 = 0.99 misses 1 by 0.01 and is reported as 1%
  // too light, and 0.9684 + 0.0331 = 1.0015 as 0.15% too heavy. 0.7899 + 0.2110 = 1.0009 and
  // 0.9991 miss by 0.0009, inside the 0.001 allowed. 1.03 is far enough off to get the
  // far-from-one rule instead, and an element gets one of the two rows, not both.
  const ptx::LintScope all = ptx::LintScope::everything();
  // Masses traced: H at 1.0178 is 0.00997 from 1H and is reported, while its 2.0146 is about
  // 0.0005 from 2H and passes. 13.0033548378 passes under the label Cx, yet nearly the same mass
  // fails under Li, which is held to its own nuclides. Nucleon numbers 209 and 1 are 208 apart and
  // too wide; 101 and 1 are exactly 100 apart and pass. The hydrogen case writes its whole
  // document because a second H after kElements would be reported as a symbol given twice.
  const LintCase cases[] = {
      {"abundances that sum near 1: 0.99 (a 12C of 0.9793) and 1.0015 are found, 1.0009 and "
       "0.9991 are 1 as far as a weighing can tell; far from 1 keeps its own words",
       config(R"(<element symbol="Cc"><isotope mass="12" abund="0.9793"/><isotope mass="13.003355" abund="0.0107"/></element>
<element symbol="Ca"><isotope mass="39.9625912" abund="0.9684"/><isotope mass="43.9554811" abund="0.0331"/></element>
<element symbol="Mg"><isotope mass="23.9850417" abund="0.7899"/><isotope mass="25.9825930" abund="0.2110"/></element>
<element symbol="F"><isotope mass="18.99840322" abund="0.9991"/></element>
<element symbol="Na"><isotope mass="22.9897692809" abund="1.0015"/></element>
<element symbol="Al"><isotope mass="26.98153863" abund="1.03"/></element>)"),
       all,
       {"abundance-sum-not-one warning @abund | element 'Cc': abundances sum to 0.99, not 1: "
        "the average mass weighs each isotope by its abundance as written, so it is 1% too "
        "light",
        "abundance-sum-not-one warning @abund | element 'Ca': abundances sum to 1.0015, not 1: "
        "the average mass weighs each isotope by its abundance as written, so it is 0.15% too "
        "heavy",
        "abundance-sum-not-one warning @abund | element 'Na': abundances sum to 1.0015, not 1: "
        "the average mass weighs each isotope by its abundance as written, so it is 0.15% too "
        "heavy",
        "abundance-sum-far-from-one warning @abund | element 'Al': abundances sum to 1.03, far "
        "from 1: an abundance is a fraction (0.9893, not 98.93)"}},
      {"isotope masses: of an element, matched to its own nuclides of that nucleon number; of a "
       "label, to any nuclide's; too heavy for any nuclide or for a weighing",
       config(R"(<element symbol="He"><isotope mass="4.0126" abund="1"/></element>
<element symbol="Li"><isotope mass="13.003355" abund="1"/></element>
<element symbol="Cx"><isotope mass="13.0033548378" abund="1"/></element>
<element symbol="Cy"><isotope mass="13.01" abund="1"/></element>
<element symbol="Qq"><isotope mass="5.0" abund="1"/></element>
<element symbol="Bx"><isotope mass="1e308" abund="1"/></element>
<element symbol="Hv"><isotope mass="400" abund="1"/></element>
<element symbol="Be"><isotope mass="9.0131" abund="1"/></element>)"),
       all,
       {"isotope-mass-not-nuclide warning @mass | isotope 1 of element 'He': mass '4.0126' is "
        "no nuclide's: the nearest nuclide of nucleon number 4 of He is 4He at 4.00260325415 u, "
        "0.01 u away",
        "isotope-mass-not-nuclide warning @mass | isotope 1 of element 'Li': mass '13.003355' "
        "is no nuclide's: Li has no nuclide of nucleon number 13",
        "isotope-mass-not-nuclide warning @mass | isotope 1 of element 'Cy': mass '13.01' is no "
        "nuclide's: the nearest nuclide of nucleon number 13 is 13C at 13.003355 u, 0.00664 u "
        "away",
        "isotope-mass-not-nuclide warning @mass | isotope 1 of element 'Qq': mass '5.0' is no "
        "nuclide's: no nuclide of the library's table has nucleon number 5",
        "isotope-mass-overflows warning @mass | isotope 1 of element 'Bx': mass '1e308' "
        "overflows a weighing: 2147483647 atoms of it weigh more than a double holds, and no "
        "nuclide is near it",
        "isotope-mass-not-nuclide warning @mass | isotope 1 of element 'Hv': mass '400' is no "
        "nuclide's: it is heavier than every nuclide (the heaviest, 232Th, is 232.0380553 u)"}},
      {"the hydrogen of the element table: 1.0178 is 0.01 u from 1H, within 0.001 passes",
       "<pxconfig><elements><element symbol=\"H\"><isotope mass=\"1.0178\" abund=\"0.999885\"/>"
       "<isotope mass=\"2.0146\" abund=\"0.000115\"/></element></elements><aminoAcids/>"
       "</pxconfig>",
       all,
       {"isotope-mass-not-nuclide warning @mass | isotope 1 of element 'H': mass '1.0178' is "
        "no nuclide's: the nearest nuclide of nucleon number 1 of H is 1H at 1.0078250319 u, "
        "0.00997 u away"}},
      {"isotopes of one element more than 100 nucleons apart: no pattern; 100 apart is one",
       config(R"(<element symbol="Wd"><isotope mass="208.9803987" abund="0.5"/><isotope mass="1.0078250319" abund="0.5"/></element>
<element symbol="Ok"><isotope mass="1.0078250319" abund="0.5"/><isotope mass="100.9055821" abund="0.5"/></element>)"),
       all,
       {"isotope-span-too-wide warning @mass | element 'Wd': isotopes 2 and 1 are 208 nucleons "
        "apart, more than the 100 an isotope pattern spans: no formula with 'Wd' has an "
        "isotope pattern"}},
      {"a residue with an empty formula weighs 0",
       config("", kResidues + R"(<aa symbol="U" formula=""/><aa symbol="J" formula="  "/>)"), all,
       {"residue-empty-formula warning @formula | aa 'U': formula '' is empty, so the residue "
        "weighs 0",
        "residue-empty-formula warning @formula | aa 'J': formula '  ' is empty, so the residue "
        "weighs 0"}},
      {"attributes the library does not read, with the nearest it does where one is near",
       "<pxconfig><elements version=\"2\"><element symbol=\"O\" valence=\"2\">"
       "<isotope mass=\"15.9949146221\" abnd=\"1\" note=\"x\"/></element></elements>"
       "<aminoAcids><aa symbol=\"G\" formla=\"O1\" formula=\"O1\" PKCTERM=\"2\"/></aminoAcids>"
       "<modifications><mod id=\"Ox\" formula=\"O1\" type=\"fixed\" DEQtype=\"SILAC\" "
       "useMetabolicIsotopes=\"1\"><site aa=\"G\" terms=\"n\" Ref=\"Ox\"/></mod>"
       "</modifications></pxconfig>",
       all,
       {"attribute-unknown warning @version | lab/pxconfig.xml: attribute 'version' is not one "
        "the library reads, so it changes nothing",
        "attribute-unknown warning @valence | element 'O': attribute 'valence' is not one the "
        "library reads; did you mean 'valency'?",
        "attribute-unknown warning @abnd | isotope 1 of element 'O': attribute 'abnd' is not "
        "one the library reads; did you mean 'abund'?",
        "attribute-unknown warning @note | isotope 1 of element 'O': attribute 'note' is not "
        "one the library reads, so it changes nothing",
        "abundance-none-above-zero warning @abund | element 'O': no isotope has an abundance "
        "above 0, so its average mass is 0",
        "attribute-unknown warning @formla | aa 'G': attribute 'formla' is not one the library "
        "reads; did you mean 'formula'?",
        "attribute-unknown warning @PKCTERM | aa 'G': attribute 'PKCTERM' is not one the "
        "library reads; did you mean 'pkCterm'?",
        "attribute-unknown warning @DEQtype | mod 'Ox': attribute 'DEQtype' is not one the "
        "library reads; did you mean 'DEQType'?",
        "attribute-unknown warning @useMetabolicIsotopes | mod 'Ox': attribute "
        "'useMetabolicIsotopes' is not one the library reads; did you mean "
        "'useMetabolicIsotope'?",
        "attribute-unknown warning @terms | site 1 'G' of mod 'Ox': attribute 'terms' is not "
        "one the library reads; did you mean 'term'?",
        "attribute-unknown warning @Ref | site 1 'G' of mod 'Ox': attribute 'Ref' is not one "
        "the library reads; did you mean 'ref'?"}},
      {"values an edit or two from what the library compares with (in case only is a rule of "
       "its own), termini the library does not apply, counts past 32 bits in a definition",
       config("", kResidues,
              R"(<mod id="Cy" formula="O1" type="cylic"><site aa="K"/></mod>
<mod id="Cc" formula="O1" type="CYCLIC"><site aa="K"/></mod>
<mod id="Fx" formula="O1" type="fixed"><site aa="K"/></mod>
<mod id="Si" formula="O1" type="fixed" DEQType="SILCA"><site aa="K"/></mod>
<mod id="Lf" formula="O1" type="fixed" DEQType="label-free"><site aa="K"/></mod>
<mod id="Te" formula="O1" type="variable"><site aa="*" term="N"/><site aa="*" term="nterm"/><site aa="K" term=""/><site aa="*" term="x"/><site aa="*" term="^"/><site aa="*" term="$"/><site aa="*" term="c"/></mod>
<mod id="Big" formula="O1" type="variable"><site aa="K" formula="C4294967296"/></mod>)"),
       all,
       {"type-misspelt warning @type | mod 'Cy': type 'cylic' is not 'cyclic': the library "
        "compares it exactly, so the definition is not cyclic; did you mean 'cyclic'?",
        "type-case warning @type | mod 'Cc': type 'CYCLIC' is not 'cyclic': the library "
        "compares it exactly, so the definition is not cyclic",
        "deqtype-misspelt warning @DEQType | mod 'Si': DEQType 'SILCA' is not 'SILAC': the "
        "library compares it exactly, so it labels no residues; did you mean 'SILAC'?",
        "site-unknown-terminus warning @term | site 1 '*' of mod 'Te': term 'N' is none of "
        "'n', 'c', '^', '$', so the library applies the site at no terminus; did you mean 'n'?",
        "site-unknown-terminus warning @term | site 2 '*' of mod 'Te': term 'nterm' is none of "
        "'n', 'c', '^', '$': the library reads its first character only, 'n'",
        "site-unknown-terminus warning @term | site 3 'K' of mod 'Te': term '' is none of 'n', "
        "'c', '^', '$', so the library reads the site as a residue's, at no terminus",
        "site-unknown-terminus warning @term | site 4 '*' of mod 'Te': term 'x' is none of "
        "'n', 'c', '^', '$', so the library applies the site at no terminus",
        "formula-count-out-of-range warning @formula | site 1 'K' of mod 'Big': formula "
        "'C4294967296': the count of the element 'C' is outside the range of a 32-bit count"}},
  };
  // The near-miss values in the last case have counterparts that must stay silent: "fixed" and
  // "label-free" are too far from 'cyclic' and 'SILAC' to count as misspelt, and sites 5 to 7 of
  // Te use '^', '$' and 'c', which the library knows. 4294967296 is 2 to the power 32, just past
  // what any 32-bit count can hold.
  for (const LintCase& c : cases) {
    SCOPED_TRACE(c.rule);
    const Document document(c.xml);
    EXPECT_EQ(worded(ptx::lint_document(document.get(), c.scope, kFile)), c.findings);
  }
}

// The new rules keep to a weighing command's scope: the element table's and the residues' when
// the scope takes them in, a definition's only when it is used.
TEST(Lint, WhatTheWeighingGetsWrongKeepsToTheScope) {
  // The fixture plants something to find in each section: Cy at elements#4, U at aminoAcids#2 and
  // Cyc at modifications#1, each right after the base entries. The two scopes below are run on
  // this one document, so the difference in their results comes from the scope alone.
  const Document document(
      config(R"(<element symbol="Cy"><isotope mass="13.01" abund="1"/></element>)",
             kResidues + R"(<aa symbol="U" formula="" colour="red"/>)",
             kMods + R"(<mod id="Cyc" formula="O1" type="cylic"><site aa="K" term="N"/></mod>)"));
  // Ox is the one selected definition and is clean, and the two sections are switched off, so the
  // empty result below shows that neither Cy, U nor the unselected Cyc leaks into a command that
  // does not use them.
  ptx::LintScope nothing = ptx::LintScope::used_by({"Ox"});
  nothing.elements = false;
  nothing.residues = false;
  EXPECT_EQ(rows(ptx::lint_document(document.get(), nothing, kFile)),
            std::vector<std::string>{});
  // Here the element and residue sections stay in scope, as used_by leaves them, and Cyc is
  // selected, so all five findings appear in document order. Within U the unknown attribute comes
  // before the empty formula.
  EXPECT_EQ(rows(ptx::lint_document(document.get(), ptx::LintScope::used_by({"Cyc"}), kFile)),
            (std::vector<std::string>{
                "isotope-mass-not-nuclide warning elements#4 id=Cy @mass every | isotope 1 of "
                "element 'Cy'",
                "attribute-unknown warning aminoAcids#2 id=U @colour every | aa 'U'",
                "residue-empty-formula warning aminoAcids#2 id=U @formula every | aa 'U'",
                "type-misspelt warning modifications#1 id=Cyc @type one | mod 'Cyc'",
                "site-unknown-terminus warning modifications#1 id=Cyc @term one | site 1 'K' of "
                "mod 'Cyc'"}));
}

// The stops among the findings, for the configuration's own diagnostics: the warnings stay out,
// and without a file named the process configuration's file (the default directory, written
// with a backslash) is named.
TEST(Lint, SectionFindingsAreTheStops) {
  // Besides the missing <aminoAcids>, this document holds things the full lint warns about:
  // abundances that sum to 99.9, a type of "Cyclic" and a definition without a site. They are
  // there to be filtered out; without them the test could not tell the stops from the complete
  // list.
  const Document document(
      config(R"(<element symbol="Pc"><isotope mass="1" abund="99.9"/></element>)", kNone,
             R"(<mod id="Cyc" formula="O1" type="Cyclic"/>)"));
  EXPECT_EQ(rows(ptx::section_findings(document.get(), kFile)),
            std::vector<std::string>{
                "no-amino-acids-section document-error aminoAcids#-1 id= @ every | "
                "lab/pxconfig.xml"});
  // With no file argument the text depends on the directory the process is set to, so this line
  // expects a process still on its default. A test that sets another directory should do so in a
  // child process, as LettersNoListLetAPeptideUse does with in_fresh_process.
  EXPECT_EQ(rows(ptx::section_findings(document.get())),
            std::vector<std::string>{
                "no-amino-acids-section document-error aminoAcids#-1 id= @ every | "
                "msparams_ptx/pxconfig.xml"});
}

// The file a finding of a whole section names: '\\' separates as '/', repeated trailing
// separators go, "" is the working directory.
TEST(Lint, ConfigurationFileNamesTheDirectory) {
  // In "a\b//" the backslash becomes '/', both trailing separators go and one is put back before
  // the file name. A path made of separators alone is the exception: "/" and "//" must stay the
  // root, because stripping them to "" would turn the root into the working directory,
  // "./pxconfig.xml".
  const struct {
    const char* directory;
    const char* file;
  } cases[] = {
      {"msparams_ptx\\", "msparams_ptx/pxconfig.xml"},
      {"a\\b//", "a/b/pxconfig.xml"},
      {"", "./pxconfig.xml"},
      {".", "./pxconfig.xml"},
      {"/", "/pxconfig.xml"},
      {"//", "/pxconfig.xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.directory);
    EXPECT_EQ(ptx::configuration_file(c.directory), c.file);
  }
}

// Letters the built table defines that no residue list lets a peptide use: found once the
// table is built, and only when the scope takes in the residues.
TEST(Lint, LettersNoListLetAPeptideUse) {
  std::string residues = kPlainAminoAcids;
  residues.replace(residues.find("</aminoAcids>"), 0,
                   R"(<aa symbol="U" formula=""/><aa symbol="m" formula=""/>)");
  ConfigDir dir("<pxconfig>" + kElements + "</elements>" + residues + "</pxconfig>");
  // The load fills tables shared by the whole process. A fresh process guarantees that they are
  // still unbuilt at the first check, and keeps what is loaded here away from the other tests.
  EXPECT_TRUE(in_fresh_process([&] {
    dir.use();
    // Before any load there is no built table to examine, and the answer is an empty list. An
    // empty result from this check thus means "no findings" only once a configuration has been
    // loaded.
    EXPECT_TRUE(ptx::lint_built_tables(ptx::LintScope::everything()).empty());
    load_configuration(nullptr, 0, nullptr, 0, nullptr, 0);
    const std::vector<ptx::Diagnostic> findings =
        ptx::lint_built_tables(ptx::LintScope::everything());
    // The index is -1 although both letters have an entry in <aminoAcids>: this check goes by the
    // built table and does not report a position in the document. Case matters, since 'm' is
    // listed as a letter of its own.
    EXPECT_EQ(rows(findings),
              (std::vector<std::string>{
                  "residue-unlisted warning aminoAcids#-1 id=U @ every | aa 'U'",
                  "residue-unlisted warning aminoAcids#-1 id=m @ every | aa 'm'"}));
    // The assertion stops the lambda here when the list is short, so findings[0] below is not read
    // from an empty vector.
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[0].message,
              "defined, but no residue list holds 'U', so no peptide can use it");
    // The tables are still built at this point, so the empty result comes from the scope and not
    // from a missing load, unlike the first check.
    ptx::LintScope no_residues = ptx::LintScope::everything();
    no_residues.residues = false;
    EXPECT_TRUE(ptx::lint_built_tables(no_residues).empty());
  }));
}

}  // namespace
}  // namespace ptxtest
