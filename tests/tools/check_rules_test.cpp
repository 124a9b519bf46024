// pxchem check's rules, each on a small fixture: one line a finding, naming its place, every
// finding of the file in one run (also those that stop the library's build), exit 1; and the
// checks scoped to what a weighing command uses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_tool.h"
#include "support/child_process.h"
#include "support/config_fixture.h"
#include "tool_fixture.h"
#include "tools/config_checks.h"
#include "tools/pxchem.h"

namespace ptxtest {
namespace {

using ptxtest::run_pxchem;
using ptxtest::ToolRun;

// The marker differs from an empty string on purpose: config() given "" for the residues or
// modifications still writes the section, only with nothing in it, while kNone drops the section's
// tags as well.
const std::string kNone = "\x01";  // a section left out

// A configuration of the fixture's sections, each replaced where given; extra goes after the
// sections.
std::string config(const std::string& elements = ptxtest::kElements,
                   const std::string& residues = ptxtest::kResidues,
                   const std::string& mods = ptxtest::kModifications,
                   const std::string& extra = "") {
  // The elements text brings its own <elements> tags, while residues and modifications are bare
  // entries that get their section tags here. A case can therefore add an aa or a mod by appending
  // it to the fixture's text, but a new element has to be inserted before the closing tag, which
  // more_elements does.
  std::string xml = "<pxconfig>";
  if (elements != kNone) xml += elements;
  if (residues != kNone) xml += "<aminoAcids>" + residues + "</aminoAcids>";
  if (mods != kNone) xml += "<modifications>" + mods + "</modifications>";
  // As extra lands after the closed sections, an aa passed through it lies outside <aminoAcids>;
  // the case of aa 'W' depends on that.
  return xml + extra + "</pxconfig>";
}

// Only the first occurrence is changed, in a copy, so the fixture's text stays as it is for the
// other cases. Text that is not found throws: otherwise a case would quietly run on the unchanged
// fixture and fail, or pass, for a reason unrelated to its rule.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at == std::string::npos) throw std::runtime_error("fixture text not found: " + from);
  return text.replace(at, from.size(), to);
}

// New elements follow the fixture's own, and the findings count positions from 1. The element
// without a symbol is expected as element 7 and the second 'C' as element 8, so the fixture must
// hold six elements, with its own 'C' second; adding or moving one there changes these expected
// lines.
std::string more_elements(const std::string& elements) {
  return replaced(ptxtest::kElements, "</elements>", elements + "</elements>");
}

// Entries appended to this text are numbered after the fixture's five: a second 'Oxidation'
// becomes mod 6, 'Nosite' mod 7 and the definition without id mod 8. Likewise an aa appended to
// kResidues is aa 22. Expected lines quote these positions, so they change with the length of the
// fixture.
const std::string kMods = ptxtest::kModifications;
const std::string kResidues = ptxtest::kResidues;
// Ends the line of a finding that stops the library's build; a line without it is a finding the
// build survives. The same fault can fall on either side: a count out of range in the formula of
// 'G' carries the suffix, but one in 'U', which no residue list holds, does not.
const std::string kRefused = "; the library refuses the configuration";

// The rule text serves only as the trace shown when a case fails; xml and lines decide the result,
// and the order of lines counts.
struct RuleCase {
  const char* rule;
  std::string xml;
  std::vector<std::string> lines;  // FILE stands for the file's path
};

// Each group of rules on its fixture; the expected lines are the whole output, in order.
TEST(CheckRules, EachRuleOnItsFixture) {
  // Entries that get no line are part of the test too. In the attribute case 'Uyes', 'SILAC' and
  // 'Good' are correct definitions that must stay silent, as must the site '*' with term 'n' of
  // 'Odd'. The third isotope of 'Bm' has blanks around its mass, yet only its abundance 'x' is
  // reported. Abundance sums show two wordings: 0.985 is reported as 1.5% too light, while 0.52 +
  // 0.51 = 1.03 and 99.9 + 0.1 = 100 are called far from 1.
  const RuleCase cases[] = {
      {"sections the build cannot do without; formulas then are not looked up",
       config(kNone, kNone),
       {"FILE: no <elements> section, so no formula can be weighed" + kRefused,
        "FILE: no <aminoAcids> section, so no residue can be weighed" + kRefused}},
      {"what stops the build is reported with everything else",
       config(ptxtest::kElements,
              replaced(replaced(kResidues, R"(<aa symbol="K" formula="C6 H12 N2 O1"/>)",
                                R"(<aa symbol="K"/>)"),
                       R"(<aa symbol="G" formula="C2 H3 N1 O1"/>)",
                       R"(<aa symbol="G" formula="C2 H3 N1 O1 Zz1"/>)"),
              kMods + R"(<mod id="Comma" formula="C2,H4" type="fixed"><site aa="K"/></mod>)"),
       {"aa 'G': formula 'C2 H3 N1 O1 Zz1': names the element 'Zz', which the element table "
        "lacks" + kRefused,
        "aa 'K': no formula" + kRefused,
        "mod 'Comma': formula 'C2,H4': reading stops at position 3, at ','; only 'C2' is "
        "weighed"}},
      {"ids and symbols defined twice, aa outside aminoAcids, sites and definitions",
       config(ptxtest::kElements, kResidues + R"(<aa symbol="A" formula="C3 H5 N1 O1"/>)",
              kMods + R"(<mod id="Oxidation" formula="O2" type="variable"><site aa="M"/></mod>
<mod id="Nosite" formula="O1" type="fixed"/>
<mod formula="O1" type="fixed"><site aa="M"/></mod>
<mod id="Odd" formula="O1" type="fixed"><site aa="J"/><site aa="*" term="n"/><site aa=""/></mod>)",
              R"(<aa symbol="W" formula="C11 H10 N2 O1"/>)"),
       {"aa 'W': outside <aminoAcids>, so the residue table does not use it",
        "aa 'A': defined again (aa 1 and aa 22 of <aminoAcids>); the last is used",
        "mod 'Oxidation': defined again (mods 2 and 6 of <modifications>); the first is used",
        "mod 'Nosite': no site, so selecting it changes nothing",
        "mod 8: no id, so no selection can name it",
        "site 1 'J' of mod 'Odd': aa 'J' is neither a residue of <aminoAcids> nor '*'",
        "site 3 '' of mod 'Odd': aa '' is neither a residue of <aminoAcids> nor '*'"}},
      {"attributes that differ in case, read as false, or name no element; labelling "
       "definitions need no site",
       config(ptxtest::kElements, kResidues,
              kMods + R"(<mod id="Cyc" formula="O1" type="Cyclic"><site aa="M"/></mod>
<mod id="Sil" formula="O1" type="fixed" DEQType="silac"><site aa="K"/></mod>
<mod id="U0" formula="O1" type="fixed" useMetabolicIsotope="0"><site aa="K"/></mod>
<mod id="Uno" formula="O1" type="fixed" useMetabolicIsotope=" No "><site aa="K"/></mod>
<mod id="Ufalse" formula="O1" type="fixed" useMetabolicIsotope="FALSE"><site aa="K"/></mod>
<mod id="Uyes" formula="O1" type="fixed" useMetabolicIsotope="1"><site aa="K"/></mod>
<mod id="SILAC" formula="O1" type="fixed" DEQType="SILAC"><site aa="K"/></mod>
<mod id="15N" type="fixed" element="N" isotope="Nx"/>
<mod id="Lab" type="fixed" element="Q" isotope="N"/>
<mod id="LabNo" type="fixed" isotope="N"/>
<mod id="Good" type="fixed" element="N" isotope="N"/>)"),
       {"mod 'Cyc': type 'Cyclic' is not 'cyclic': the library compares it exactly, so the "
        "definition is not cyclic",
        "mod 'Sil': DEQType 'silac' is not 'SILAC': the library compares it exactly, so it "
        "labels no residues",
        "mod 'U0': useMetabolicIsotope '0' reads as false, but the library counts the "
        "attribute by its presence: the formulas are used as written under metabolic "
        "labelling",
        "mod 'Uno': useMetabolicIsotope ' No ' reads as false, but the library counts the "
        "attribute by its presence: the formulas are used as written under metabolic "
        "labelling",
        "mod 'Ufalse': useMetabolicIsotope 'FALSE' reads as false, but the library counts the "
        "attribute by its presence: the formulas are used as written under metabolic "
        "labelling",
        "mod '15N': isotope 'Nx' is no symbol of the element table",
        "mod 'Lab': element 'Q' is no symbol of the element table",
        "mod 'LabNo': a labelling definition without element"}},
      {"isotope data that weighs wrongly",
       config(more_elements(
           R"(<element symbol="Pc"><isotope mass="1.0078250319" abund="99.9"/><isotope mass="2.01410178" abund="0.1"/></element>
<element symbol="Zr"><isotope mass="89.9047044"/><isotope mass="90.9056458" abund="0"/></element>
<element symbol="Lt"><isotope mass="6.015122" abund="0.1"/><isotope mass="7.016004" abund="0.9"/></element>
<element symbol="Ok"><isotope mass="6.015122" abund="0.985"/></element>
<element symbol="Hi"><isotope mass="6.015122" abund="0.52"/><isotope mass="7.016004" abund="0.51"/></element>)")),
       {"element 'Pc': abundances sum to 100, far from 1: an abundance is a fraction (0.9893, "
        "not 98.93)",
        "element 'Zr': no isotope has an abundance above 0, so its average mass is 0",
        "element 'Lt': isotope 2 (abundance 0.9) is more abundant than isotope 1 (0.1), but "
        "the monoisotopic mass is the first isotope's",
        "element 'Ok': abundances sum to 0.985, not 1: the average mass weighs each isotope by "
        "its abundance as written, so it is 1.5% too light",
        "element 'Hi': abundances sum to 1.03, far from 1: an abundance is a fraction (0.9893, "
        "not 98.93)"}},
      {"the element table's own refusals",
       config(more_elements(R"(<element><isotope mass="1.0" abund="1"/></element>
<element symbol="C"><isotope mass="12.0" abund="1"/></element>
<element symbol="Ni"/>
<element symbol="Bm"><isotope abund="1"/><isotope mass="-2" abund="1"/><isotope mass=" 7.016004 " abund="x"/><isotope mass="inf"/></element>)")),
       {"element 7: no symbol" + kRefused,
        "element 'C': defined again (elements 2 and 8)" + kRefused,
        "element 'Ni': no isotope" + kRefused,
        "isotope 1 of element 'Bm': no mass" + kRefused,
        "isotope 2 of element 'Bm': mass '-2' is no finite number above 0" + kRefused,
        "isotope 3 of element 'Bm': abundance 'x' is no finite number of 0 or more" + kRefused,
        "isotope 4 of element 'Bm': mass 'inf' is no finite number above 0" + kRefused}},
      {"letters no residue list holds (found once built); formula hints",
       config(ptxtest::kElements,
              kResidues + R"(<aa symbol="U" formula="C3 H5 N1 O1 Se1"/><aa symbol="m" formula="C5 H9 N1 O2 S1"/>)",
              kMods + R"(<mod id="Hints" formula="C6H12O6" type="fixed"><site aa="K" formula="13C6"/></mod>)"),
       {"aa 'U': formula 'C3 H5 N1 O1 Se1': names the element 'Se', which the element table "
        "lacks",
        "mod 'Hints': formula 'C6H12O6': reading stops at position 3, at 'H'; only 'C6' is "
        "weighed; terms are separated by spaces: 'C6 H12 O6'",
        "site 1 'K' of mod 'Hints': formula '13C6': reading stops at position 1, at '1'; only "
        "'' is weighed; a term starts with its element's symbol, and an isotope has its own "
        "symbol in the element table (the table has none for C)",
        "aa 'U': defined, but no residue list holds 'U', so no peptide can use it",
        "aa 'm': defined, but no residue list holds 'm', so no peptide can use it"}},
      {"counts the weighing refuses: outside the 32-bit range, or summing outside it",
       config(ptxtest::kElements,
              replaced(kResidues, R"(<aa symbol="G" formula="C2 H3 N1 O1"/>)",
                       R"(<aa symbol="G" formula="C2 H3 N1 O1 C99999999999"/>)"),
              kMods + R"(<mod id="Big" formula="O-2147483649" type="fixed"><site aa="K" formula="C2147483647 H1 C1"/></mod>)"),
       {"aa 'G': formula 'C2 H3 N1 O1 C99999999999': the count of the element 'C' is outside "
        "the range of a 32-bit count" + kRefused,
        "mod 'Big': formula 'O-2147483649': the count of the element 'O' is outside the range "
        "of a 32-bit count",
        "site 1 'K' of mod 'Big': formula 'C2147483647 H1 C1': the sum of the counts of the "
        "element 'C' is outside the range of a 32-bit count"}},
      {"what the weighing would get wrong in the isotope data: abundances that miss 1, masses "
       "that are no nuclide's or overflow a weighing, isotopes wider apart than a pattern spans",
       config(replaced(
           replaced(more_elements(
                        R"(<element symbol="Cx"><isotope mass="13.0033548378" abund="1"/></element>
<element symbol="Bx"><isotope mass="1e308" abund="1"/></element>
<element symbol="Wd"><isotope mass="1.0078250319" abund="0.5"/><isotope mass="208.9803987" abund="0.5"/></element>)"),
                    R"(<isotope mass="12.0" abund="0.9893"/>)",
                    R"(<isotope mass="12.0" abund="0.9793"/>)"),
           R"(<isotope mass="1.0078250321" abund="0.999885"/>)",
           R"(<isotope mass="1.0178" abund="0.999885"/>)")),
       {"isotope 1 of element 'H': mass '1.0178' is no nuclide's: the nearest nuclide of "
        "nucleon number 1 of H is 1H at 1.0078250319 u, 0.00997 u away",
        "element 'C': abundances sum to 0.99, not 1: the average mass weighs each isotope by "
        "its abundance as written, so it is 1% too light",
        "isotope 1 of element 'Bx': mass '1e308' overflows a weighing: 2147483647 atoms of it "
        "weigh more than a double holds, and no nuclide is near it",
        "element 'Wd': isotopes 1 and 2 are 208 nucleons apart, more than the 100 an isotope "
        "pattern spans: no formula with 'Wd' has an isotope pattern"}},
      {"what the library does not read as written: attributes it does not know, values an edit "
       "or two from one it compares with, termini it does not apply, an empty residue formula",
       config(replaced(ptxtest::kElements, R"(<element symbol="P" valency="5">)",
                       R"(<element symbol="P" valence="5">)"),
              kResidues + R"(<aa symbol="U" formla="C3 H5 N1 O1 S1" formula=""/>)",
              kMods + R"(<mod id="Cyc" formula="H-2" type="cylic"><site aa="C" term="N"/></mod>
<mod id="Sil" formula="O1" type="fixed" DEQType="SILCA"><site aa="K" pkCTerm="2.1"/></mod>)"),
       {"element 'P': attribute 'valence' is not one the library reads; did you mean "
        "'valency'?",
        "aa 'U': attribute 'formla' is not one the library reads; did you mean 'formula'?",
        "aa 'U': formula '' is empty, so the residue weighs 0",
        "mod 'Cyc': type 'cylic' is not 'cyclic': the library compares it exactly, so the "
        "definition is not cyclic; did you mean 'cyclic'?",
        "site 1 'C' of mod 'Cyc': term 'N' is none of 'n', 'c', '^', '$', so the library "
        "applies the site at no terminus; did you mean 'n'?",
        "mod 'Sil': DEQType 'SILCA' is not 'SILAC': the library compares it exactly, so it "
        "labels no residues; did you mean 'SILAC'?",
        "site 1 'K' of mod 'Sil': attribute 'pkCTerm' is not one the library reads; did you "
        "mean 'pkCterm'?",
        "aa 'U': defined, but no residue list holds 'U', so no peptide can use it"}},
      {"a count out of range in a residue the build does not weigh: found, and the build "
       "goes on",
       config(ptxtest::kElements, kResidues + R"(<aa symbol="U" formula="C2147483647 C1"/>)"),
       {"aa 'U': formula 'C2147483647 C1': the sum of the counts of the element 'C' is outside "
        "the range of a 32-bit count",
        "aa 'U': defined, but no residue list holds 'U', so no peptide can use it"}},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.rule);
    // Each case gets a configuration directory of its own, so no entry of one case can show up
    // among the findings of the next.
    ConfigDir dir(c.xml);
    // No selection follows the command, so the output holds findings about the file alone.
    const ToolRun r = run_pxchem({"--params", dir.path(), "check"});
    std::string expected;
    for (std::string line : c.lines) {
      // The directory's path is known only once ConfigDir exists, so the table writes FILE and the
      // real path is put in here. Only a line that begins with the word is changed, and exactly
      // its four characters: "FILE: no <elements> section" becomes the path of pxconfig.xml
      // followed by ": no <elements> section".
      if (line.rfind("FILE", 0) == 0) line.replace(0, 4, dir.path() + "/pxconfig.xml");
      expected += line + "\n";
    }
    // One finding is enough for status 1, whether or not it stops the build: the attribute case
    // has no line ending in kRefused and still expects 1.
    EXPECT_EQ(r.exit_status, 1);
    // The complete output is compared as one string, so a finding that is missing, added, reworded
    // or out of order fails the case. The order runs from elements to residues to modifications,
    // and the residues that no list holds come last.
    EXPECT_EQ(r.out, expected);
    // Findings are the command's result and belong on standard output, even those that refuse the
    // configuration; standard error has to stay empty.
    EXPECT_EQ(r.err, "");
  }
}

// What the rules do not foresee, the library's build finds: a standard residue without an aa
// element stops the build, and check says so as the build's own finding, without ending.
TEST(CheckRules, TheBuildsOwnStopIsReported) {
  // The entry is removed by replacing it with nothing. Should the fixture write this aa
  // differently, replaced() throws instead of letting the test run with S still defined.
  const std::string without_s = replaced(kResidues, R"(<aa symbol="S" formula="C3 H5 N1 O2"/>)", "");
  // The modifications section is present but empty. A site naming S would be a finding of its own
  // once the residue is gone, as the site 'J' of mod 'Odd' shows, and the single expected line
  // would no longer be the whole output.
  ConfigDir dir(config(ptxtest::kElements, without_s, "", ""));
  const ToolRun r = run_pxchem({"--params", dir.path(), "check"});
  EXPECT_EQ(r.exit_status, 1);
  // Everything after "stops: " is the library's own message, passed on unchanged. It names
  // msparams_ptx/pxconfig.xml although the file checked is the one in the test's directory, which
  // the start of the line gives. A change to the library's wording has to be made here as well.
  EXPECT_EQ(r.out, dir.path() + "/pxconfig.xml: the library's build stops: There is no "
                   "ElementalComposition entry in the file msparams_ptx/pxconfig.xml for the "
                   "amino acid S. Please notify the server administrator about this error "
                   "message.\n");
  EXPECT_EQ(r.err, "");
}

// check SELECTION: the selection's refusal is refused before anything is printed; its build's
// stop is the build's own finding; the plan's notes are findings of the selection.
TEST(CheckRules, CheckOfASelection) {
  // 'Label' has two faults, an absent element and an unknown isotope, so the file has findings of
  // its own under every selection. It needs no site, because labelling definitions are not
  // reported for lacking one.
  ConfigDir dir(config(ptxtest::kElements, kResidues,
                       kMods + R"(<mod id="Label" type="standard" isotope="Nx"/>)"));
  // Output and errors are kept apart because all four cases exit with 1: only the stream tells a
  // refused selection from a finding.
  struct Case {
    std::vector<std::string> selection;
    int exit_status;
    std::string out, err;
  };
  // Both streams quote this path: the refusal of an unknown name on standard error, and the
  // build's stop on standard output.
  const std::string file = dir.path() + "/pxconfig.xml";
  // The file's own findings come first, whatever the selection.
  const std::string lint =
      "mod 'Label': a labelling definition without element\n"
      "mod 'Label': isotope 'Nx' is no symbol of the element table\n";
  // The four selections take four paths. With none, only the file's findings appear. 'Nope' leaves
  // standard output empty although the file has findings, so names must be resolved before the
  // first line is written. 'Label' exists, so it passes that step, and its missing element then
  // stops the build after the file's findings. Carbamidomethyl named twice builds, and is noted
  // because its formula is added to C each time.
  const Case cases[] = {
      {{}, 1, lint, ""},
      {{"--fixed", "Nope"}, 1, "",
       "pxchem: no modification 'Nope' in " + file + " (pxchem mods lists them)\n"},
      {{"--fixed", "Label"}, 1,
       lint + file + ": the library's build stops: ERROR: The modification 'Label' cannot be "
                     "applied: its labelling attribute element is absent.\n",
       ""},
      {{"--fixed", "Carbamidomethyl", "--fixed", "Carbamidomethyl"}, 1,
       lint + "selection: fixed modification 'Carbamidomethyl' changes C twice (it is named "
              "twice): its formula is added to C each time\n",
       ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--params", dir.path(), "check"};
    args.insert(args.end(), c.selection.begin(), c.selection.end());
    // The last argument tells the cases apart: the modification's name, or "check" itself where
    // the selection is empty.
    SCOPED_TRACE(args.back());
    const ToolRun r = run_pxchem(args);
    EXPECT_EQ(r.exit_status, c.exit_status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

// What a weighing command checks: the element table, the residues and the definitions it
// selected, not the others; the findings are those check prints.
TEST(CheckRules, ScopedToWhatACommandUses) {
  // Four faults are planted, two outside the modifications and two within: the abundance of 'Pc',
  // the unused residue 'U', a second 'Oxidation' and the unreadable formula of 'Comma'. Which of
  // them are reported then depends on the scope alone.
  ConfigDir dir(config(
      more_elements(R"(<element symbol="Pc"><isotope mass="1.0078250319" abund="99.9"/></element>)"),
      kResidues + R"(<aa symbol="U" formula="C3 H5 N1 O1"/>)",
      kMods + R"(<mod id="Oxidation" formula="O2" type="variable"><site aa="M"/></mod>
<mod id="Comma" formula="C2,H4" type="fixed"><site aa="K"/></mod>)"));
  // check_loaded_configuration is given a scope but no path, so it works on whatever configuration
  // the process has loaded. A process of its own keeps that loaded state apart from the other
  // tests. Inside it the order matters: use() selects the directory before load_plain() loads, and
  // the checks come after both.
  EXPECT_TRUE(in_fresh_process([&] {
    dir.use();
    pxchem::load_plain();
    std::vector<std::string> lines;
    // This calls the checks directly instead of running the command; line() gives the text that
    // check prints, without the line end.
    for (const pxchem::Finding& f :
         pxchem::check_loaded_configuration(pxchem::CheckScope::used_by({"Oxidation"}))) {
      lines.push_back(f.line());
    }
    // 'Comma' is missing from the list because only 'Oxidation' was named as used. 'Pc' and 'U'
    // are reported although no selection mentions them, since elements and residues are checked as
    // whole tables in this scope.
    const std::vector<std::string> expected = {
        "element 'Pc': abundances sum to 99.9, far from 1: an abundance is a fraction (0.9893, "
        "not 98.93)",
        "mod 'Oxidation': defined again (mods 2 and 6 of <modifications>); the first is used",
        "aa 'U': defined, but no residue list holds 'U', so no peptide can use it"};
    EXPECT_EQ(lines, expected);

    // used_by leaves the element and residue checks switched on, as the first half shows, so both
    // are turned off here to leave only the named definitions. 'Nope' is in no configuration
    // section and must add no finding; refusing unknown names is left to the command's selection,
    // where --fixed Nope is an error.
    pxchem::CheckScope mods_only = pxchem::CheckScope::used_by({"Comma", "Nope"});
    mods_only.elements = false;
    mods_only.residues = false;
    const std::vector<pxchem::Finding> findings = pxchem::check_loaded_configuration(mods_only);
    // The size is asserted before findings[0] is read, since indexing an empty vector is
    // undefined. A failing ASSERT_EQ returns from the enclosing function, here the lambda, which
    // therefore must not return a value.
    ASSERT_EQ(findings.size(), 1u);
    // Place and text are the two halves of a printed line, joined by ": "; together they give the
    // line that the first test expects for the same definition.
    EXPECT_EQ(findings[0].place, "mod 'Comma'");
    EXPECT_EQ(findings[0].text,
              "formula 'C2,H4': reading stops at position 3, at ','; only 'C2' is weighed");
    // The flag agrees with the printed form: the line for 'Comma' in the first test has no
    // kRefused ending, because a modification's unreadable formula does not stop the build.
    EXPECT_FALSE(findings[0].stops_build);
  }));
}

}  // namespace
}  // namespace ptxtest
