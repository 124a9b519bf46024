// The refusals and notes of a plan: for each configuration and selection, the codes and the
// messages word for word, in the order the setup meets them; the notes of named brackets in a
// sequence; and the plan checked against what the build really holds, both ways, in a process
// loaded with the selection.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "chemconfig/config_loader.h"
#include "chemistry/chemistry.h"
#include "chemistry/near_name.h"
#include "common/settings.h"
#include "modifications/modifications.h"
#include "peptide/peptide.h"
#include "residues/amino_acids.h"
#include "support/child_process.h"

namespace ptxtest {
namespace {

// ---- Notes, configuration by selection ----------------------------------------------------------

constexpr char kElements[] =
    "<elements>"
    "<element symbol='H'><isotope mass='1.00782503207' abund='1'/></element>"
    "<element symbol='C'><isotope mass='12' abund='1'/></element>"
    "<element symbol='N'><isotope mass='14.0030740048' abund='1'/></element>"
    "<element symbol='O'><isotope mass='15.99491461956' abund='1'/></element>"
    "<element symbol='S'><isotope mass='31.972071' abund='1'/></element>"
    "<element symbol='Nx'><isotope mass='15.0001088982' abund='1'/></element>"
    "</elements>";

// The residues the rules need with their formulas, the other standard ones empty (weighing 0).
constexpr char kResidues[] =
    "<aa symbol='D' formula=''/><aa symbol='E' formula=''/><aa symbol='F' formula=''/>"
    "<aa symbol='G' formula=''/><aa symbol='H' formula=''/><aa symbol='I' formula=''/>"
    "<aa symbol='L' formula=''/><aa symbol='N' formula=''/><aa symbol='P' formula=''/>"
    "<aa symbol='R' formula=''/><aa symbol='T' formula=''/><aa symbol='V' formula=''/>"
    "<aa symbol='W' formula=''/><aa symbol='Y' formula=''/>"
    "<aa symbol='A' formula='C3 H5 N1 O1'/><aa symbol='C' formula='C3 H5 N1 O1 S1'/>"
    "<aa symbol='K' formula='C6 H12 N2 O1'/><aa symbol='M' formula='C5 H9 N1 O1 S1'/>"
    "<aa symbol='Q' formula='C5 H8 N2 O2'/><aa symbol='S' formula='C3 H5 N1 O2'/>"
    "<aa symbol='U' formula='C3 H5 N1 O1 S1'/>";

// Each definition with what one rule needs.
constexpr char kMods[] = R"mods(
<mod id="Carbamidomethyl" formula="C2 H3 N1 O1" type="fixed"><site aa="C"/></mod>
<mod id="Propionamide" formula="C3 H5 N1 O1" type="fixed"><site aa="C"/></mod>
<mod id="Carboxymethyl" formula="C2 H2 O2" type="fixed"><site aa="C"/></mod>
<mod id="Disulfide" formula="H-1" type="cyclic"><site aa="C"/></mod>
<mod id="Acetyl" formula="C2 H2 O1" type="fixed"><site aa="*" term="n"/></mod>
<mod id="Formyl" formula="C1 O1" type="fixed"><site aa="*" term="n"/></mod>
<mod id="Carbamyl" formula="C1 H1 N1 O1" type="fixed"><site aa="*" term="n"/></mod>
<mod id="PyroGlu" formula="H-3 N-1" type="fixed"><site aa="Q" term="n"/></mod>
<mod id="AmideK" formula="H1 N1 O-1" type="fixed"><site aa="K" term="c"/></mod>
<mod id="Caret" formula="O1" type="fixed"><site aa="*" term="^"/></mod>
<mod id="MethylK" formula="C1 H2" type="fixed"><site aa="K"/></mod>
<mod id="DimethylK" formula="C2 H4" type="fixed"><site aa="K"/></mod>
<mod id="TwiceK" formula="C1 H2" type="fixed"><site aa="K"/><site aa="K"/></mod>
<mod id="SilacK" formula="C1 H2" type="fixed" DEQType="SILAC"><site aa="K"/></mod>
<mod id="Hydroxyl" formula="O1" type="fixed"><site aa="M"/><site aa="K"/><site aa="S"/></mod>
<mod id="Hydroxyl (M)" formula="O1" type="fixed"><site aa="M"/></mod>
<mod id="Hydroxyl (S)" formula="O1" type="fixed"><site aa="S"/></mod>
<mod id="MethylKS" formula="C1 H2" type="fixed"><site aa="K"/><site aa="S"/></mod>
<mod id="AcetylNK" formula="C2 H2 O1" type="fixed"><site aa="*" term="n"/><site aa="K"/></mod>
<mod id="Empty" formula="O1" type="fixed"/>
<mod id="Label15N" type="standard" isotope="Nx" element="N"/>
<mod id="Oxidation" formula="O1" type="variable"><site aa="M"/></mod>
<mod id="Dioxidation" formula="O2" type="variable"><site aa="M"/></mod>
<mod id="Trioxidation" formula="O3" type="variable"><site aa="M"/></mod>
<mod id="Sulfone" formula="O2" type="variable"><site aa="M"/></mod>
<mod id="Sulfoxide" formula="O1" type="variable"><site aa="M"/></mod>
<mod id="AcetylK" formula="C2 H2 O1" type="variable"><site aa="K"/></mod>
<mod id="PhosphoS" formula="H1 O3" type="variable"><site aa="S"/></mod>
<mod id="OnU" formula="O1" type="variable"><site aa="U"/></mod>
<mod id="AmidatedC" formula="H1 N1 O-1" type="variable"><site aa="*" term="c"/></mod>
<mod id="MethylEster" formula="C1 H2" type="variable"><site aa="*" term="c"/></mod>
<mod id="TwoEnds" formula="C1 H2" type="variable"><site aa="*" term="n"/><site aa="*" term="^"/></mod>
<mod id="Nowhere" formula="O1" type="variable"><site aa="*" term="x"/></mod>
)mods";

// Builds a whole configuration in memory around the fixed element, residue and modification
// blocks. The extra residues go after the standing ones inside the same aminoAcids element, so a
// case can add a letter such as 'm' or give a standing one such as 'Y' a second time. With
// modifications false the section is left out entirely rather than left empty, which is what the
// message about a file without a modifications section depends on.
std::string notes_config(const char* extra_residues, bool modifications) {
  std::string xml = std::string("<pxconfig>") + kElements + "<aminoAcids>" + kResidues +
                    extra_residues + "</aminoAcids>";
  if (modifications) xml += std::string("<modifications>") + kMods + "</modifications>";
  return xml + "</pxconfig>";
}

// The cases fill this by position, so the field order is part of how they read: {{}, {"OnU"},
// "variable", std::nullopt, "C2 H2"} gives a variable name, a mode, no program and a user residue.
// With the mode left at identity and no program, a variable name is kept out, so a case that wants
// its variable names to take part must give a mode or a program.
struct Choice {
  std::vector<std::string> fixed, variable;
  std::string mode = "identity";
  std::optional<std::string> program = std::nullopt;
  std::string user_aa = "";
};

// Copies field by field into the library's type. The enzyme is not among the fields of a choice,
// so it stays at whatever a fresh Selection holds.
ptx::Selection selection_of(const Choice& c) {
  ptx::Selection s;
  s.fixed = c.fixed;
  s.variable = c.variable;
  s.mode = c.mode;
  s.program = c.program;
  s.user_aa = c.user_aa;
  return s;
}

// The message is a std::string because many cases join it at run time from kFile or kSilac, while
// the code points at one of the library's constants.
struct Expected {
  const char* code;
  std::string message;
};

// Also filled by position, with defaults for the trailing fields. A case that needs a later field
// has to spell out those before it: the case without a modifications section ends in false, "",
// false to reach the last one.
struct NoteCase {
  const char* name;
  Choice choice;
  std::vector<Expected> notes;  // the refusals and notes in order (a stop left out)
  // True makes the test expect plan.ok() to be false. A refusal alone does not do that: a misspelt
  // variable name is refused with the plan still ok, a misspelt fixed name is refused and stops
  // the build as well, and a fixed name in a file without a modifications section is refused
  // without a stop.
  bool stops = false;           // the build stops too
  const char* extra_residues = "";
  bool modifications = true;
};

const std::string kFile = "notes/pxconfig.xml";
// Starts with a space because it is appended straight after the closing quote of the last
// modification name. The plan's notes on variants and the peptide's notes on named brackets end in
// this same text.
const std::string kSilac =
    " (only the residues of a DEQType=\"SILAC\" definition carry a fixed change into their "
    "variants)";

// These three codes are expected with refusal severity, and other findings that do not stop the
// build with warning severity. A new refusal code has to be added here, or the cases that use it
// fail on severity even when code and message are right.
bool is_refusal(const std::string& code) {
  return code == ptx::code::kNoSuchModification || code == ptx::code::kVariableKeptOut ||
         code == ptx::code::kModeCase;
}

// The table is built on the first call and shared afterwards. Within a case the order of the
// expected entries counts: a misspelt variable name behind a closed gate, for instance, gives the
// unknown name first and then one kept-out refusal for each variable name, in selection order.
const std::vector<NoteCase>& note_cases() {
  // The case about 'b' shows how letters are given out. Oxidation takes 'm' as the first form of
  // M, and Dioxidation, its second, takes 'b'. AcetylK named twice gives 'k' and then 'b', which
  // displaces M's form; PhosphoS named twice gives 's' and then 'b', which displaces K's. So 'b'
  // ends on S, and the earlier two holders have no letter. A fifth form of one residue fails for
  // another reason: there are just four letters for a residue's forms.
  static const std::vector<NoteCase> cases = {
      // Refusals: names looked up literally, gate open or not, with a near id offered; the gate;
      // a mode in another case.
      {"unknown fixed name",
       {{"Oxidaton"}, {}},
       {{ptx::code::kNoSuchModification, "no modification 'Oxidaton' in " + kFile +
                                             "; did you mean 'Oxidation'? (pxchem mods lists them)"}},
       true},
      {"unknown variable name, gate closed",
       {{}, {"Carbamidomethyl", "acetylk"}},
       {{ptx::code::kNoSuchModification,
         "no modification 'acetylk' in " + kFile + "; did you mean 'AcetylK'? (pxchem mods lists them)"},
        {ptx::code::kVariableKeptOut,
         "--variable 'Carbamidomethyl' would be left out: variable modifications take part only "
         "with --mode variable, --mode homology, or --program (a program other than qxprobe)"},
        {ptx::code::kVariableKeptOut,
         "--variable 'acetylk' would be left out: variable modifications take part only with "
         "--mode variable, --mode homology, or --program (a program other than qxprobe)"}}},
      {"nothing near",
       {{"Nothing like it"}, {}},
       {{ptx::code::kNoSuchModification,
         "no modification 'Nothing like it' in " + kFile + " (pxchem mods lists them)"}},
       true},
      {"qxprobe in identity",
       {{}, {"Oxidation"}, "identity", std::string("qxprobe")},
       {{ptx::code::kVariableKeptOut,
         "--variable 'Oxidation' would be left out: for --program qxprobe, variable "
         "modifications take part in any mode but identity (give --mode variable or --mode "
         "homology)"}}},
      {"mode in another case",
       {{}, {}, "Homology"},
       {{ptx::code::kModeCase, "--mode 'Homology' is not a mode the library knows (modes are "
                               "compared exactly); did you mean 'homology'?"}}},
      {"an unknown mode, passed on by a program",
       {{}, {"Oxidation"}, "fast", std::string("qxmatch")},
       {{ptx::code::kModeUnknown,
         "--mode 'fast' is none of the modes the library knows (identity, variable and "
         "homology): it is passed on, and the gate takes it as any other mode (variable "
         "modifications take part)"}}},
      {"an unknown mode without a program",
       {{}, {}, ""},
       {{ptx::code::kModeUnknown,
         "--mode '' is none of the modes the library knows (identity, variable and homology): "
         "it is passed on, and the gate takes it as any other mode (variable modifications are "
         "left out)"}}},
      {"no modifications section",
       {{"Carbamidomethyl"}, {"Oxidation"}, "variable"},
       {{ptx::code::kNoSuchModification,
         "no modification 'Carbamidomethyl' in " + kFile +
             ": the file has no modifications section (--fixed names a definition there)"},
        {ptx::code::kNoSuchModification,
         "no modification 'Oxidation' in " + kFile +
             ": the file has no modifications section (--variable names a definition there)"}},
       false, "", false},
      {"the gate let in by a program", {{}, {"Oxidation"}, "identity", std::string("qxmatch")}, {}},
      {"clean", {{"Carbamidomethyl"}, {"Oxidation", "AcetylK"}, "variable"}, {}},

      // Fixed modifications on one residue add up; the cysteine is named by the last.
      {"three on C",
       {{"Carbamidomethyl", "Propionamide", "Carboxymethyl"}, {}},
       {{ptx::code::kStackedFixed,
         "fixed modifications 'Carbamidomethyl', 'Propionamide' and 'Carboxymethyl' all change "
         "C: their formulas add up on C, and the cysteine modification is named 'Carboxymethyl' "
         "only"}}},
      {"one named three times",
       {{"Carbamidomethyl", "Carbamidomethyl", "Carbamidomethyl"}, {}},
       {{ptx::code::kStackedFixed,
         "fixed modification 'Carbamidomethyl' changes C 3 times (it is named 3 times): its "
         "formula is added to C each time"}}},
      {"two sites on K",
       {{"TwiceK"}, {}},
       {{ptx::code::kStackedFixed,
         "fixed modification 'TwiceK' changes K twice (several of its sites name K): its formula "
         "is added to K each time"}}},
      {"a cyclic one names the cysteine",
       {{"Disulfide", "Carbamidomethyl"}, {}},
       {{ptx::code::kCysteineNamedTwice,
         "fixed modifications 'Disulfide' and 'Carbamidomethyl' each name the cysteine "
         "modification: it is named 'Carbamidomethyl' only"}}},
      {"three on the N-terminus",
       {{"Acetyl", "Formyl", "Carbamyl"}, {}},
       {{ptx::code::kTerminalSetTwice,
         "fixed modifications 'Acetyl', 'Formyl' and 'Carbamyl' all change the N-terminal group: "
         "only the last, 'Carbamyl', counts"}}},
      // A fixed modification changes every residue it has a site on; the site-specific forms
      // the configuration defines are named. One residue (with a terminus) says nothing.
      {"one on three residues, two with forms of their own",
       {{"Hydroxyl"}, {}},
       {{ptx::code::kFixedSeveralResidues,
         "fixed modification 'Hydroxyl' changes M, K and S (a fixed modification applies every "
         "site it has); for one residue alone, select 'Hydroxyl (M)' or 'Hydroxyl (S)'"}}},
      {"on two residues, without forms, with another on one of them",
       {{"MethylKS", "MethylK"}, {}},
       {{ptx::code::kFixedSeveralResidues,
         "fixed modification 'MethylKS' changes K and S (a fixed modification applies every site "
         "it has)"},
        {ptx::code::kStackedFixed,
         "fixed modifications 'MethylKS' and 'MethylK' both change K: their formulas add up on "
         "K"}}},
      {"a site-specific form; one residue and a terminus",
       {{"Hydroxyl (M)", "AcetylNK"}, {}},
       {}},
      // Fixed sites that do not do what they say.
      {"a C-terminal site naming K",
       {{"AmideK"}, {}},
       {{ptx::code::kTerminalSiteNamesResidue,
         "fixed modification 'AmideK' changes every peptide's C-terminal group: its terminal "
         "site names K, but a fixed terminal site does not look at its residue (peptides that do "
         "not end with K change too)"}}},
      {"an N-terminal site naming Q, named twice",
       {{"PyroGlu", "PyroGlu"}, {}},
       {{ptx::code::kTerminalSiteNamesResidue,
         "fixed modification 'PyroGlu' changes every peptide's N-terminal group: its terminal "
         "site names Q, but a fixed terminal site does not look at its residue (peptides that do "
         "not start with Q change too)"},
        {ptx::code::kTerminalSiteNamesResidue,
         "fixed modification 'PyroGlu' changes every peptide's N-terminal group: its terminal "
         "site names Q, but a fixed terminal site does not look at its residue (peptides that do "
         "not start with Q change too)"}}},
      {"a term the fixed path does not apply",
       {{"Caret"}, {}},
       {{ptx::code::kFixedSiteNoTerminus,
         "fixed modification 'Caret': site 1 has term '^', which a fixed modification does not "
         "apply (only 'n' and 'c')"},
        {ptx::code::kFixedNoSiteApplies,
         "fixed modification 'Caret' changes nothing: none of its sites applies as a fixed "
         "modification"}}},
      // No site, or a labelling applied once: nothing to say here (lint names a definition
      // without a site).
      {"without a site; a labelling named twice", {{"Empty", "Label15N", "Label15N"}, {}}, {}},

      // Variants start from the residue as configured, but for a SILAC definition's residues.
      {"two fixed on K lost by its variant",
       {{"MethylK", "DimethylK"}, {"AcetylK"}, "variable"},
       {{ptx::code::kStackedFixed,
         "fixed modifications 'MethylK' and 'DimethylK' both change K: their formulas add up on "
         "K"},
        {ptx::code::kFixedLostOnVariant,
         "variable modification 'AcetylK' makes 'k' from K as configured, without fixed "
         "modifications 'MethylK' and 'DimethylK'" + kSilac}}},
      {"SILAC carries", {{"SilacK"}, {"AcetylK"}, "variable"}, {}},
      {"SILAC carries a change before it",
       {{"MethylK", "SilacK"}, {"AcetylK"}, "variable"},
       {{ptx::code::kStackedFixed,
         "fixed modifications 'MethylK' and 'SilacK' both change K: their formulas add up on K"}}},

      // Letters: the rank letters go to the next form of any residue; a fifth form, or a first
      // whose lower-case letter is defined already, gets none.
      {"a fifth form",
       {{}, {"Oxidation", "Dioxidation", "Trioxidation", "Sulfone", "Sulfoxide"}, "variable"},
       {{ptx::code::kVariantSkipped,
         "variable modification 'Sulfoxide' on M gets no letter: M has four modified forms "
         "already"}}},
      {"three forms compete for 'b'",
       {{}, {"Oxidation", "Dioxidation", "AcetylK", "AcetylK", "PhosphoS", "PhosphoS"}, "variable"},
       {{ptx::code::kNameGivenTwice,
         "variable modification 'AcetylK' is named twice: each naming makes its own forms of its "
         "residues, under further letters"},
        {ptx::code::kNameGivenTwice,
         "variable modification 'PhosphoS' is named twice: each naming makes its own forms of "
         "its residues, under further letters"},
        {ptx::code::kRankLetter,
         "the modified forms M with 'Dioxidation', K with 'AcetylK' and S with 'PhosphoS' "
         "compete for the rank letter 'b' (it goes to the next form of any residue, the later "
         "replacing the earlier): 'b' is S with 'PhosphoS'; M with 'Dioxidation' and K with "
         "'AcetylK' have no letter"}}},
      {"the user residue takes 'u'",
       {{}, {"OnU"}, "variable", std::nullopt, "C2 H2"},
       {{ptx::code::kLetterHidesVariant,
         "variable modification 'OnU' on U gets no letter: 'u' is taken already, so U has no "
         "modified form by it"}}},
      {"a configured 'm'",
       {{}, {"Oxidation"}, "variable"},
       {{ptx::code::kLetterHidesVariant,
         "variable modification 'Oxidation' on M gets no letter: the configuration defines 'm' "
         "as a residue of its own, so M has no modified form by it"}},
       false,
       "<aa symbol='m' formula='C5 H9 N1 O2 S1'/>"},

      // Variable terminal masses: the last site counts.
      {"two set the C-terminal mass",
       {{}, {"AmidatedC", "MethylEster"}, "homology"},
       {{ptx::code::kTerminalSetTwice,
         "variable modifications 'AmidatedC' and 'MethylEster' both set the variable C-terminal "
         "mass: only the last, 'MethylEster', counts"}}},
      {"one with two N-terminal sites",
       {{}, {"TwoEnds"}, "variable"},
       {{ptx::code::kTerminalSetTwice,
         "variable modification 'TwoEnds' sets the variable N-terminal mass with several sites: "
         "only the last one counts"}}},
      {"a variable one that changes nothing",
       {{}, {"Nowhere", "Label15N"}, "variable"},
       {{ptx::code::kChangesNothing,
         "variable modification 'Nowhere' changes nothing: none of its sites names a residue, or "
         "any residue at a terminus"},
        {ptx::code::kChangesNothing,
         "variable modification 'Label15N' is a labelling definition without a site: only as a "
         "fixed modification does it label, as a variable one it changes nothing"}}},
  };
  return cases;
}

// Plans each selection without building it and compares the findings as a list. The configuration
// has to parse in every case, since what is under test is how the selection meets it; a failed
// parse ends the test there and the remaining cases do not run.
TEST(PlanNotes, ConfigurationBySelection) {
  for (const NoteCase& c : note_cases()) {
    SCOPED_TRACE(c.name);
    const ptx::ConfigurationResult read =
        ptx::parse_configuration(notes_config(c.extra_residues, c.modifications), "notes");
    ASSERT_TRUE(read.ok());
    const ptx::Plan plan = ptx::plan_selection(*read.configuration, selection_of(c.choice));
    // Stops are checked here alone, by their effect on ok(). The loop below drops them from the
    // comparison, as the expected lists leave them out.
    EXPECT_EQ(plan.ok(), !c.stops);
    std::vector<std::pair<std::string, std::string>> got, expected;
    for (const ptx::Diagnostic& d : plan.findings) {
      // Both severities are passed over before the checks on severity and flag, which hold for
      // refusals and warnings only.
      if (d.severity == ptx::Severity::kFatal || d.severity == ptx::Severity::kDocumentError) {
        continue;
      }
      EXPECT_EQ(d.severity, is_refusal(d.code) ? ptx::Severity::kRefusal : ptx::Severity::kWarning)
          << d.code;
      EXPECT_FALSE(d.every_selection) << d.code;
      got.emplace_back(d.code, d.message);
    }
    for (const Expected& e : c.notes) expected.emplace_back(e.code, e.message);
    // Comparing whole vectors catches a missing, an extra or a misplaced note, and it counts
    // repeats: PyroGlu named twice must give the same terminal-site note twice, not once.
    EXPECT_EQ(got, expected);
  }
}

// A stop comes first; a configuration that cannot be read still has its selection's refusals.
TEST(PlanNotes, StopsComeFirstAndRefusalsNeedNoConfiguration) {
  // Everything in this configuration is usable by itself, so the misspelt fixed name below
  // accounts for both the stop and the refusal.
  const ptx::ConfigurationResult read = ptx::parse_configuration(notes_config("", true), "notes");
  ASSERT_TRUE(read.ok());
  ptx::Selection selection;
  selection.fixed = {"Oxidaton"};
  // Goes through the full build rather than the plan, to show that a failed build hands back the
  // same kind of list. One misspelt name appears in it twice: first as the undefined modification
  // that stops the setup, then as the refusal about the selection.
  const ptx::ChemistryResult built = ptx::build_chemistry(*read.configuration, selection);
  EXPECT_FALSE(built.ok());
  // The size has to be asserted, not just expected, because the lines below index into the list.
  ASSERT_EQ(built.diagnostics.size(), 2u);
  EXPECT_EQ(built.diagnostics[0].code, ptx::code::kModificationUndefined);
  EXPECT_EQ(built.diagnostics[1].code, ptx::code::kNoSuchModification);

  // A stop before the setup: the gate is the settings', its refusal holds all the same.
  const ptx::ConfigurationResult broken =
      ptx::parse_configuration(notes_config("<aa symbol='Y' formula='Se1'/>", true), "notes");
  // Parsing accepts a formula with an element the configuration does not define. The error comes
  // up when the plan weighs the residues, which makes this a stop during planning and not a failed
  // read.
  ASSERT_TRUE(broken.ok());
  ptx::Selection kept_out;
  // No mode or program is set, and the defaults of a selection keep the gate shut for a variable
  // name. Oxidation is defined in the file, so being kept out is the one refusal to expect.
  kept_out.variable = {"Oxidation"};
  const ptx::Plan stopped = ptx::plan_selection(*broken.configuration, kept_out);
  ASSERT_EQ(stopped.findings.size(), 2u);
  EXPECT_EQ(stopped.findings[0].code, ptx::code::kFormulaUndefinedElement);
  EXPECT_EQ(stopped.findings[1].code, ptx::code::kVariableKeptOut);

  // selection_refusals takes the selection alone, so a mode in the wrong case can be reported when
  // there is no configuration to look names up in.
  ptx::Selection mode;
  mode.mode = "IDENTITY";
  const std::vector<ptx::Diagnostic> refusals = ptx::selection_refusals(mode);
  ASSERT_EQ(refusals.size(), 1u);
  EXPECT_EQ(refusals[0].code, ptx::code::kModeCase);
  EXPECT_EQ(refusals[0].place.attribute, "mode");
  // The same object with the exact spelling gives nothing, so the refusal above came from the
  // letter case and from no other field.
  mode.mode = "identity";
  EXPECT_TRUE(ptx::selection_refusals(mode).empty());
}

// The suggestion: the same letters in another case first, else the nearest within one or two
// edits (one for a short name), first in document order on a tie; nothing farther.
TEST(NearName, Table) {
  // The order stands for document order and decides ties, so new ids are best added with the
  // existing rows in mind: one placed earlier and equally near would win.
  const std::vector<std::string> ids = {"Carbamidomethyl", "Oxidation", "Phospho", "Acetyl",
                                        "Hex",             "HexNAc",    "GG",      "Methyl"};
  // Distances for some rows: "Hx" lacks one letter of "Hex", "Phosfo" is two edits from "Phospho"
  // (f becomes p, h is added), and "Oxdtn" lacks four letters of "Oxidation", which is too far.
  // "G" is one edit from "GG" and still gets nothing, so a one-letter name has no near match here.
  // An empty second column means no suggestion.
  const struct {
    const char* name;
    const char* near;
  } cases[] = {
      {"Oxidaton", "Oxidation"},   {"oxidation", "Oxidation"}, {"OXIDATION", "Oxidation"},
      {"Phosfo", "Phospho"},       {"Acteyl", "Acetyl"},       {"Carbamidomethy", "Carbamidomethyl"},
      {"Hx", "Hex"},               {"gg", "GG"},               {"G", ""},
      {"Ox", ""},                  {"Ethyl", "Methyl"},        {"Oxdtn", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ptx::near_name(c.name, ids), c.near);
  }
}

// ---- The shipped configuration ---------------------------------------------------------------

std::shared_ptr<const ptx::Configuration> shipped() {
  // Read once for the process and shared by the tests below. The success check runs on every call,
  // so each test that uses a configuration that failed to read reports it for itself.
  static const ptx::ConfigurationResult read = ptx::read_configuration(PTX_SHIPPED_PARAMS);
  EXPECT_TRUE(read.ok());
  return read.configuration;
}

// A failed build is recorded as a test failure but does not end the caller, since an expectation
// in a helper cannot. A test that must not go on without a chemistry asserts on the pointer
// itself.
std::shared_ptr<const ptx::Chemistry> built(const ptx::Selection& selection) {
  const ptx::ChemistryResult result = ptx::build_chemistry(*shipped(), selection);
  EXPECT_TRUE(result.ok());
  return result.chemistry;
}

// Weighs a formula with the isotopes of the given chemistry. Comparing masses lets two formulas
// agree when their elements are written in another order or split over several terms, as happens
// when one formula is joined to another. A formula that cannot be weighed is reported with its
// text and the library's message.
double mono(const ptx::Chemistry& chemistry, const std::string& formula) {
  const ptx::FormulaMass m = ptx::formula_mass(chemistry, formula.c_str());
  EXPECT_TRUE(m.ok) << formula << ": " << m.message;
  return m.mono;
}

// A named bracket on a residue whose fixed changes its forms do not keep weighs from the residue
// as configured, and says so; on a SILAC residue it keeps them and says nothing. Each bracketed
// residue's formula is checked against the base the plan names: the configured residue, or the
// current one where the forms keep the fixed changes.
TEST(PeptideNotes, NamedBracketsOnFixedResidues) {
  const std::string silac = kSilac;
  // What each named bracket adds, by the residue it sits on: GG for K and Carboxymethyl for C. The
  // lookup further down uses at(), so a new case with a bracket on another residue throws until
  // its formula is entered here.
  const std::map<char, std::string> sites = {{'K', "H6 C4 N2 O2"}, {'C', "H2 C2 O2"}};
  // The rows without notes mark the limits of the rule: a SILAC definition whose change the forms
  // keep, a bracket giving a mass instead of a name, names at the two ends of the peptide, and a
  // residue with no fixed change at all.
  const struct {
    std::vector<std::string> fixed;
    const char* sequence;  // named brackets: GG on K, Carboxymethyl on C
    std::vector<std::string> notes;
  } cases[] = {
      {{"Label:13C(6)15N(2)"},
       "PEPK[GG]IDEK",
       {"the named bracket on K at residue 4 weighs K as configured, without fixed modification "
        "'Label:13C(6)15N(2)'" + silac}},
      {{"SILAC K+8 R+10"}, "PEPK[GG]R", {}},
      {{"Label:13C(6)15N(2)"}, "PEPK[+114.0429]", {}},
      {{"Label:13C(6)15N(2)"}, "[Acetyl]-KPEPK-[Amidated]", {}},
      {{}, "PEPK[GG]", {}},
      {{"Carbamidomethyl", "Label:13C(6)15N(2)", "Label:2H(4)"},
       "C[Carboxymethyl]K[GG]K[GG]",
       {"the named bracket on C at residue 1 weighs C as configured, without fixed modification "
        "'Carbamidomethyl'" + silac,
        "the named bracket on K at residue 2 weighs K as configured, without fixed modifications "
        "'Label:13C(6)15N(2)' and 'Label:2H(4)'" + silac,
        "the named bracket on K at residue 3 weighs K as configured, without fixed modifications "
        "'Label:13C(6)15N(2)' and 'Label:2H(4)'" + silac}},
  };
  // Built without a selection, so its residue formulas are the residues as configured. It serves
  // every case as the base for brackets that lose the fixed changes.
  const std::shared_ptr<const ptx::Chemistry> plain = built(ptx::Selection());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sequence);
    ptx::Selection selection;
    selection.fixed = c.fixed;
    const std::shared_ptr<const ptx::Chemistry> chemistry = built(selection);
    Peptide peptide;
    ASSERT_TRUE(read_peptide(*chemistry, c.sequence, std::strlen(c.sequence), &peptide).ok());
    std::vector<std::string> messages;
    for (const ptx::Diagnostic& d : peptide_notes(chemistry->plan(), peptide)) {
      EXPECT_EQ(d.code, ptx::code::kBracketLosesFixed);
      // The index in the place counts from 0 while the message counts from 1: in PEPK[GG]IDEK the
      // note says residue 4 and the index must be 3, where the K stands. An index outside the
      // peptide throws here.
      EXPECT_EQ(d.place.id, std::string(1, peptide.residues.at(static_cast<size_t>(d.place.index))));
      messages.push_back(d.message);
    }
    EXPECT_EQ(messages, c.notes);
    for (const auto& [position, formula] : peptide.bracket_formulas) {
      // Positions in this map count residues from 1, so 0 and anything past the last residue
      // belong to the ends of the peptide and have no residue to weigh against.
      if (position == 0 || position > peptide.residues.size()) continue;
      const char residue = peptide.residues[position - 1];
      // A residue the plan does not list as fixed keeps true and takes its formula from the
      // current chemistry, which is the configured one for it. For a listed residue the plan's own
      // flag decides.
      bool kept = true;
      for (const ptx::FixedResidue& f : chemistry->plan().fixed_residues) {
        if (f.residue == residue) kept = f.kept_by_forms;
      }
      // For K[GG] under 'Label:13C(6)15N(2)' the base is the plain K, so the label's mass must be
      // absent from the bracket. Under 'SILAC K+8 R+10' it is the K of the loaded chemistry, label
      // included.
      const std::string base = kept ? chemistry->residue_formula(residue)
                                    : plain->residue_formula(residue);
      // Both sides are weighed with the same chemistry, so a difference can come only from the
      // composition. The tolerance allows for rounding when the sum is made in two steps instead
      // of one.
      EXPECT_NEAR(mono(*chemistry, formula),
                  mono(*chemistry, base) + mono(*chemistry, sites.at(residue)), 1e-9)
          << residue << " at " << position;
    }
  }
}

// ---- The plan against the build -------------------------------------------------------------------

// What a process loaded with a selection holds: each letter's id and formula, the lists, the
// terminal groups, the cysteine name and the variable terminal masses.
struct Tables {
  // The two lists overlap and neither is taken to contain the other, so both are kept and
  // letters() joins them.
  std::string symbols, symbols_no_bz;
  std::map<char, std::pair<std::string, std::string>> residues;  // letter -> id, formula
  std::string n_term, c_term, cys_mod;
  double n_mass = 0.0, c_mass = 0.0;

  // Joins the lists without repeats: all of the first in its order, then the letters found only in
  // the second. The result is compared with the plan's letters as a string, so the order matters
  // as well as the set.
  std::string letters() const {
    std::string all = symbols;
    for (char c : symbols_no_bz) {
      if (all.find(c) == std::string::npos) all += c;
    }
    return all;
  }
  // A letter the process did not print throws instead of yielding an empty formula that might pass
  // for a real one. The reference points into this object and lives no longer than it does.
  const std::string& formula(char letter) const { return residues.at(letter).second; }
};

// Loads the selection through the process-wide setup and reads back what it left. Each call has a
// child process of its own, because the setup fills global tables and a second selection in the
// same process would start from the first one's changes. Text on standard output is the way back
// to the parent.
Tables process_tables(const ptx::Selection& s) {
  const ChildResult child = run_in_child([&] {
    // The settings are stored before the load because load_configuration receives the modification
    // names alone; mode, enzyme, program and user residue reach it through these calls. The
    // program is set only when the selection has one, which keeps "no program" apart from a
    // program with an empty name.
    put_params_dir(PTX_SHIPPED_PARAMS);
    if (s.program) put_program_id(s.program->c_str());
    put_search_mode(s.mode.c_str());
    put_enzyme(s.enzyme.c_str());
    put_user_aa(s.user_aa.c_str());
    // These arrays borrow the characters of the selection's strings, which stay unchanged until
    // the load returns.
    std::vector<const char*> fixed, variable;
    for (const std::string& n : s.fixed) fixed.push_back(n.c_str());
    for (const std::string& n : s.variable) variable.push_back(n.c_str());
    load_configuration(fixed.data(), static_cast<int>(fixed.size()), variable.data(),
                       static_cast<int>(variable.size()), nullptr, 0);
    // One value per line, in the order the parent reads them back below. The masses are printed
    // with %a, whose hexadecimal digits lose nothing, so strtod returns the same double and the
    // test can compare for equality without a tolerance.
    std::printf("%s\n%s\n%s\n%s\n%s\n%a\n%a\n", aaSymbols, aaSymbolsNoBZ, get_n_term_formula(),
                get_c_term_formula(), get_cys_mod(), variableNTermMass, variableCTermMass);
    // Letters in both lists are printed twice. That does no harm, as the parent stores the same
    // record again under the same letter.
    std::string letters = aaSymbols;
    letters += aaSymbolsNoBZ;
    for (char c : letters) {
      // The cast keeps the index from going negative where char is signed. A null id or formula is
      // printed as an empty string, which the parent cannot tell from an empty one.
      const AminoAcid& r = aaTable[static_cast<unsigned char>(c)];
      std::printf("%c\t%s\t%s\n", c, r.id != nullptr ? r.id : "", r.formula != nullptr ? r.formula : "");
    }
  });
  EXPECT_EQ(child.exit_status, 0) << child.out;
  Tables t;
  std::istringstream in(child.out);
  std::string n_mass, c_mass;
  std::getline(in, t.symbols);
  std::getline(in, t.symbols_no_bz);
  std::getline(in, t.n_term);
  std::getline(in, t.c_term);
  std::getline(in, t.cys_mod);
  std::getline(in, n_mass);
  std::getline(in, c_mass);
  t.n_mass = std::strtod(n_mass.c_str(), nullptr);
  t.c_mass = std::strtod(c_mass.c_str(), nullptr);
  for (std::string line; std::getline(in, line);) {
    // The line is the letter, a tab, the id, a tab and the formula, so the id starts at 2 and the
    // search for the second tab starts there too. With the line K, tab, Lys, tab, C6 the tab is
    // found at 5: the id is the 3 characters from 2 and the formula starts at 6. An empty id puts
    // the tab at 2 and gives length 0.
    const size_t tab = line.find('\t', 2);
    t.residues[line[0]] = {line.substr(2, tab - 2), line.substr(tab + 1)};
  }
  return t;
}

struct ExecutionCase {
  const char* name;
  ptx::Selection selection;
};

// The mode defaults to variable, so names given here take part unless a case closes the gate; the
// choices of the notes table default the other way. The enzyme is passed through too, because it
// is one of the settings the child process needs.
ptx::Selection choose(std::vector<std::string> fixed, std::vector<std::string> variable,
                      std::string mode = "variable", std::optional<std::string> program = {},
                      std::string enzyme = "Trypsin", std::string user_aa = "") {
  ptx::Selection s;
  s.fixed = std::move(fixed);
  s.variable = std::move(variable);
  s.mode = std::move(mode);
  s.program = std::move(program);
  s.enzyme = std::move(enzyme);
  s.user_aa = std::move(user_aa);
  return s;
}

// Every change and variant the plan states is what the process holds, and everything the
// selection changed in the process is in the plan with the same value: residue formulas and
// ids, variant letters, terminal groups, the cysteine name, the variable terminal masses.
TEST(PlanAgainstBuild, BothWays) {
  // The names are ids of the shipped configuration, so renaming one there breaks the build of its
  // case. With the gate closed, Oxidation is still handed to both sides, and both must leave it
  // out.
  const std::vector<ExecutionCase> cases = {
      {"natural", choose({}, {})},
      {"carbamidomethyl, oxidation, phospho", choose({"Carbamidomethyl"}, {"Oxidation", "Phospho"})},
      {"15N with variants and a terminal mass",
       choose({"Label:15N (metabolic)", "Carbamidomethyl"}, {"Oxidation", "Deamidated", "Acetyl"})},
      {"SILAC heavy with variants on its residues",
       choose({"SILAC K+8 R+10", "Carbamidomethyl"}, {"GG", "Methyl", "Label:13C(6)15N(4)"})},
      {"a label that does not reach variants, stacked",
       choose({"Label:13C(6)15N(2)", "Label:2H(4)", "Acetyl"}, {"GG", "Dimethyl"}, "identity",
              std::string("qxmatch"))},
      {"terminal fixed, cyclic, rank letters, CNBr",
       choose({"Gln->pyro-Glu", "Disulfide", "Amidated"}, {"Oxidation", "Oxidation", "Hex"},
              "homology", {}, "CNBr")},
      {"five forms of K",
       choose({}, {"Trimethyl", "GG", "Label:2H(4)", "Label:13C(6)15N(2)", "Dimethyl"})},
      {"the gate closed", choose({"Carbamidomethyl"}, {"Oxidation"}, "identity", std::string("qxprobe"))},
      {"the user residue", choose({"Cation:Na"}, {"Carbamyl", "Label:18O(2)"}, "variable", {},
                                  "Trypsin", "C2 H2 O1")},
  };
  for (const ExecutionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Keeps mode, program, enzyme and user residue and drops just the names. Whatever differs
    // between the two tables is then due to the named modifications and not to a setting: with a
    // user residue, for example, its letter is in both.
    ptx::Selection none = c.selection;
    none.fixed.clear();
    none.variable.clear();
    const Tables base = process_tables(none);
    const Tables tables = process_tables(c.selection);
    // This chemistry is a value built in the test's own process, while both tables came from
    // children, so the two sides share no state.
    const std::shared_ptr<const ptx::Chemistry> chemistry = built(c.selection);
    ASSERT_NE(chemistry, nullptr);
    const ptx::Plan& plan = chemistry->plan();
    EXPECT_EQ(plan.letters, tables.letters());
    EXPECT_EQ(plan.n_term_formula, tables.n_term);
    EXPECT_EQ(plan.c_term_formula, tables.c_term);
    EXPECT_EQ(plan.cys_mod, tables.cys_mod);

    // The plan's changes, place by place: each starts where the one before ended (the first
    // from the table without a selection), adds what it says, and the last is what the table
    // holds.
    std::map<std::string, std::string> last;  // "r:K", "t:n" -> formula
    for (const ptx::FormulaChange& change : plan.changes) {
      // Changes at any other terminus are passed over, since the child prints formulas for
      // residues and the two terminal groups only. A terminus of '\0' marks a change to a residue.
      if (change.terminus != '\0' && change.terminus != 'n' && change.terminus != 'c') continue;
      const bool terminal = change.terminus != '\0';
      const std::string place = terminal ? std::string("t:") + change.terminus
                                         : std::string("r:") + change.residue;
      const std::string start = terminal ? (change.terminus == 'n' ? base.n_term : base.c_term)
                                         : base.formula(change.residue);
      const auto it = last.find(place);
      // With two labels on K, the first change must start from K's formula in the base table and
      // the second from the formula the first one ended with. Terminal changes chain in the same
      // way, although their new mass is not added to the old one: there, before tells what was
      // replaced.
      EXPECT_EQ(change.before, it == last.end() ? start : it->second) << place;
      // A terminal site replaces the group: the plain group with what the site adds.
      const double from = terminal ? mono(*chemistry, change.terminus == 'n' ? "H" : "O H")
                                   : mono(*chemistry, change.before);
      EXPECT_NEAR(mono(*chemistry, change.after), from + mono(*chemistry, change.added), 1e-9)
          << place;
      last[place] = change.after;
    }
    for (const auto& [place, formula] : last) {
      // Keys for residues are "r:" and the letter, so the letter is at index 2. The text itself
      // must match here, not just the mass.
      const std::string& held = place == "t:n"   ? tables.n_term
                                : place == "t:c" ? tables.c_term
                                                 : tables.formula(place[2]);
      EXPECT_EQ(formula, held) << place;
    }

    // The variants: the last one of each letter is that letter's record; each starts from the
    // residue as configured, or as the fixed changes left it where the plan says they reach it.
    std::map<char, const ptx::Variant*> holder;
    for (const ptx::Variant& v : plan.variants) {
      // A later variant overwrites an earlier one with the same letter, as the rank letters do in
      // the setup. The pointers go into the plan, which the chemistry held above keeps alive for
      // the whole case.
      if (v.letter != '\0') holder[v.letter] = &v;
      if (v.letter == '\0') continue;
      // The two bases differ only where a fixed change touched the residue. The table's formula
      // already includes every fixed change, so a variant that they reach is expected to carry all
      // of them. A variant that later lost its letter is no longer marked by '\0' alone, so it is
      // checked here too if it still states one.
      const std::string expected_base =
          v.fixed_reaches ? tables.formula(v.residue) : base.formula(v.residue);
      EXPECT_EQ(v.base, expected_base) << v.modification << " on " << v.residue;
      EXPECT_NEAR(mono(*chemistry, v.formula),
                  mono(*chemistry, v.base) + mono(*chemistry, v.added), 1e-9);
    }
    for (const auto& [letter, v] : holder) {
      SCOPED_TRACE(std::string("letter ") + letter);
      // Asserted first, because the lookups below throw on a letter the process does not have.
      ASSERT_EQ(tables.residues.count(letter), 1u);
      EXPECT_EQ(tables.formula(letter), v->formula);
      EXPECT_EQ(tables.residues.at(letter).first, v->defined_by);
    }

    // The other way: every letter the selection added is a variant's, every residue whose
    // formula it changed has a change in the plan, ending there.
    for (const auto& [letter, record] : tables.residues) {
      SCOPED_TRACE(std::string("table letter ") + letter);
      // A letter missing from the base table must have come from the selection, and just a variant
      // can bring one in. There is no base formula to compare it with, so the loop moves on.
      if (base.residues.count(letter) == 0) {
        EXPECT_EQ(holder.count(letter), 1u);
        continue;
      }
      // A letter that existed before but now holds a variant was compared with that variant above;
      // treating it as a fixed change would look for an entry that is not there.
      if (holder.count(letter) != 0) continue;
      if (record.second != base.formula(letter)) {
        EXPECT_EQ(last.count(std::string("r:") + letter), 1u);
      }
    }
    // A group that differs from the base needs a change in the plan. When it is the same, the
    // count is compared with itself and holds either way, so a change that ends in the original
    // formula is allowed.
    EXPECT_EQ(last.count("t:n"), tables.n_term != base.n_term ? 1u : last.count("t:n"));
    EXPECT_EQ(last.count("t:c"), tables.c_term != base.c_term ? 1u : last.count("t:c"));
    // The name is a single value, so it is enough that some applied modification counts as naming
    // it; which name won was compared with the table earlier.
    if (tables.cys_mod != base.cys_mod) {
      bool named = false;
      for (const ptx::Application& a : plan.applied) named = named || a.cysteine_names > 0;
      EXPECT_TRUE(named);
    }

    // The variable terminal masses: the last one of each terminus, bit for bit, 0 for none.
    double n_mass = 0.0, c_mass = 0.0;
    // Later entries overwrite earlier ones, which gives the same result as a setup where the last
    // site counts. A terminus without an entry keeps 0.
    for (const ptx::TerminalMass& t : plan.terminal_masses) {
      (t.terminus == 'n' ? n_mass : c_mass) = t.mass;
    }
    EXPECT_EQ(n_mass, tables.n_mass);
    EXPECT_EQ(c_mass, tables.c_mass);
    // The value chemistry holds the same.
    EXPECT_EQ(chemistry->variable_n_term_mass(), tables.n_mass);
    EXPECT_EQ(chemistry->variable_c_term_mass(), tables.c_mass);
    for (const auto& [letter, record] : tables.residues) {
      // A null formula counts as empty, matching how the child prints one, so a letter without a
      // formula agrees on both sides.
      const char* formula = chemistry->residue_formula(letter);
      EXPECT_EQ(formula != nullptr ? formula : "", record.second) << letter;
    }

    // The residues the plan names as fixed are those with a residue change, each with its
    // modifications.
    std::set<char> changed;
    // Terminal changes are left out, as they belong to a group and not to a residue letter.
    for (const ptx::FormulaChange& change : plan.changes) {
      if (change.terminus == '\0') changed.insert(change.residue);
    }
    std::set<char> named;
    for (const ptx::FixedResidue& f : plan.fixed_residues) named.insert(f.residue);
    // Equality of the sets works in both directions: a residue listed as fixed without a change
    // fails, and so does a changed residue missing from the list.
    EXPECT_EQ(named, changed);
  }
}

}  // namespace
}  // namespace ptxtest
