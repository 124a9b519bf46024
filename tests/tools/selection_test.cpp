// pxchem's selections: what it refuses (a selection the library cannot apply as asked), what it
// warns about (one the library applies otherwise than it may seem), and the letters a peptide
// may use after a selection. Every weighing command checks the selection the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "chemconfig/config_loader.h"
#include "common/settings.h"
#include "formula/formula.h"
#include "residues/amino_acids.h"
#include "run_tool.h"
#include "support/child_process.h"
#include "support/config_fixture.h"
#include "tool_fixture.h"
#include "tools/config_checks.h"

namespace ptxtest {
namespace {

using ptxtest::ToolRun;

// Definitions beside the shared fixture's (Carbamidomethyl on C, Oxidation on M, Acetyl at the
// N-terminus, Amidated at the C-terminus, Phospho on S, T, Y), each with the site the cases
// need.
const char kSelectionMods[] = R"(
<mod id="Propionamide" formula="C3 H5 N1 O1" type="fixed"><site aa="C"/></mod>
<mod id="Formyl" formula="C1 O1" type="fixed"><site aa="*" term="n"/></mod>
<mod id="PyroGlu" formula="H-3 N-1" type="fixed"><site aa="Q" term="n"/></mod>
<mod id="Empty" formula="O1" type="fixed"/>
<mod id="Caret" formula="O1" type="fixed"><site aa="*" term="^"/></mod>
<mod id="Cyclic" formula="H-1" type="cyclic"><site aa="C"/></mod>
<mod id="MethylK" formula="C1 H2" type="standard"><site aa="K"/></mod>
<mod id="SilacK" formula="C1 H2" type="standard" DEQType="SILAC"><site aa="K"/></mod>
<mod id="AcetylK" formula="C2 H2 O1" type="variable"><site aa="K"/></mod>
<mod id="Dioxidation" formula="O2" type="variable"><site aa="M"/></mod>
<mod id="MethylEster" formula="C1 H2" type="variable"><site aa="*" term="c"/></mod>
<mod id="AcetylRef" type="variable"><site aa="*" ref="Acetyl"/></mod>
<mod id="Label15N" type="standard" isotope="Nx" element="N"/>
<mod id="Tab&#9;Id" formula="O1" type="variable"><site aa="M"/></mod>
<mod id="Line&#10;Feed" formula="O1" type="variable"><site aa="M"/></mod>
)";

const char kLabelElement[] =
    R"(<element symbol="Nx" valency="3"><isotope mass="15.0001088982" abund="1"/></element>)";

std::string selection_config(const std::string& extra_residues = "") {
  std::string xml = ptxtest::config_with(kSelectionMods, extra_residues);
  xml.insert(xml.find("</elements>"), kLabelElement);
  return xml;
}

std::string joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += a + " ";
  return text;
}

class SelectionTest : public ::testing::Test {
 protected:
  SelectionTest() : config_(selection_config()) {}

  ToolRun run(const ConfigDir& config, std::vector<std::string> args) const {
    args.insert(args.begin(), {"--params", config.path()});
    return ptxtest::run_pxchem(args);
  }
  ToolRun run(std::vector<std::string> args) const { return run(config_, std::move(args)); }
  std::string file() const { return config_.path() + "/pxconfig.xml"; }

  ConfigDir config_;
};

// The commands that weigh with a selection, each with the operands it needs.
const std::vector<std::vector<std::string>> kWeighingCommands = {
    {"residues"},
    {"peptide", "PEPTIDE"},
    {"fragments", "PEPTIDE"},
    {"isotopes", "--peptide", "PEPTIDE"}};

std::vector<std::string> command_with(const std::vector<std::string>& command,
                                      const std::vector<std::string>& selection) {
  std::vector<std::string> args = {command[0]};
  args.insert(args.end(), selection.begin(), selection.end());
  args.insert(args.end(), command.begin() + 1, command.end());
  return args;
}

// ---- Refusals -------------------------------------------------------------------------------

// A selection the library cannot apply as asked is refused before anything is applied: exit 1,
// nothing on standard output, one message. A name is looked up literally among the ids whether
// or not the gate lets it take part, a near id suggested; a variable name the gate keeps out
// says how to let it in; a mode differing from a known one only in case is a likely mistake.
TEST_F(SelectionTest, RefusedSelections) {
  const std::string mods = " (pxchem mods lists them)\n";
  const struct {
    std::vector<std::string> selection;
    std::string err;
  } cases[] = {
      {{"--mode", "variable", "--variable", "Oxidaton"},
       "no modification 'Oxidaton' in " + file() + "; did you mean 'Oxidation'?" + mods},
      // Looked up although the gate would leave it out.
      {{"--variable", "Oxidaton"},
       "no modification 'Oxidaton' in " + file() + "; did you mean 'Oxidation'?" + mods},
      {{"--fixed", "carbamidomethyl"},
       "no modification 'carbamidomethyl' in " + file() + "; did you mean 'Carbamidomethyl'?" +
           mods},
      {{"--fixed", "Acteyl"},
       "no modification 'Acteyl' in " + file() + "; did you mean 'Acetyl'?" + mods},
      {{"--fixed", "Carbamidomethyl", "--fixed", "Nothing like it"},
       "no modification 'Nothing like it' in " + file() + mods},
      {{"--fixed", "Oxidation "}, "no modification 'Oxidation ' in " + file() +
                                      "; did you mean 'Oxidation'?" + mods},
      {{"--variable", "Oxidation"},
       "--variable 'Oxidation' would be left out: variable modifications take part only with "
       "--mode variable, --mode homology, or --program (a program other than qxprobe)\n"},
      {{"--mode", "identity", "--variable", "Oxidation"},
       "--variable 'Oxidation' would be left out: variable modifications take part only with "
       "--mode variable, --mode homology, or --program (a program other than qxprobe)\n"},
      {{"--program", "qxprobe", "--variable", "Oxidation"},
       "--variable 'Oxidation' would be left out: for --program qxprobe, variable modifications "
       "take part in any mode but identity (give --mode variable or --mode homology)\n"},
      {{"--mode", "Variable", "--variable", "Oxidation"},
       "--mode 'Variable' is not a mode the library knows (modes are compared exactly); did you "
       "mean 'variable'?\n"},
      {{"--mode", "HOMOLOGY"},
       "--mode 'HOMOLOGY' is not a mode the library knows (modes are compared exactly); did you "
       "mean 'homology'?\n"},
  };
  for (const auto& command : kWeighingCommands) {
    for (const auto& c : cases) {
      const std::vector<std::string> args = command_with(command, c.selection);
      SCOPED_TRACE(joined(args));
      const ToolRun r = run(args);
      EXPECT_EQ(r.exit_status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, "pxchem: " + c.err);
    }
  }
}

// Without a modifications section the library looks no name up; pxchem refuses every name.
TEST_F(SelectionTest, NamesRefusedWithoutAModificationsSection) {
  ConfigDir no_section(std::string("<pxconfig>") + ptxtest::kElements + "<aminoAcids>" +
                       ptxtest::kResidues + "</aminoAcids></pxconfig>");
  for (const char* option : {"--fixed", "--variable"}) {
    SCOPED_TRACE(option);
    const ToolRun r = run(no_section, {"peptide", "--mode", "variable", option, "Oxidation", "GA"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "pxchem: no modification 'Oxidation' in " + no_section.path() +
                         "/pxconfig.xml: the file has no modifications section (" + option +
                         " names a definition there)\n");
  }
  const ToolRun plain = run(no_section, {"peptide", "GA"});
  EXPECT_EQ(plain.exit_status, 0) << plain.err;
}

// Where the gate lets variable modifications in, they are applied without a word, but for a
// mode the library does not know, which a named program passes on with a warning.
TEST_F(SelectionTest, VariableNamesTheGateLetsIn) {
  const struct {
    std::vector<std::string> selection;
    std::string err;
  } cases[] = {
      {{"--mode", "variable"}, ""},
      {{"--mode", "homology"}, ""},
      {{"--program", "qxmatch"}, ""},
      {{"--program", "qxprobe", "--mode", "homology"}, ""},
      {{"--program", "qxprobe", "--mode", "other"},
       "pxchem: warning: --mode 'other' is none of the modes the library knows (identity, "
       "variable and homology): it is passed on, and the gate takes it as any other mode "
       "(variable modifications take part)\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"peptide"};
    args.insert(args.end(), c.selection.begin(), c.selection.end());
    args.insert(args.end(), {"--variable", "Oxidation", "GmA"});
    SCOPED_TRACE(joined(args));
    const ToolRun r = run(args);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, c.err);
  }
}

// A mode the library does not know, in any case, is a usage error naming the modes, unless a
// program is named: then it is passed on with a warning, which check gives as its finding. A
// known mode in another case stays refused.
TEST_F(SelectionTest, UnknownModes) {
  const std::string usage =
      "' is not a mode: MODE is identity, variable or homology (with --program, any mode is "
      "passed on to the library)\n";
  const std::string passed_on =
      "--mode 'fast' is none of the modes the library knows (identity, variable and homology): "
      "it is passed on, and the gate takes it as any other mode (variable modifications take "
      "part)\n";
  const struct {
    std::vector<std::string> selection;
    int exit_status;
    std::string err_start;  // what standard error starts with
  } cases[] = {
      {{"--mode", "fast"}, 2, "pxchem: --mode 'fast" + usage + "Usage:\n"},
      {{"--mode", ""}, 2, "pxchem: --mode '" + usage + "Usage:\n"},
      {{"--mode", "variable "}, 2, "pxchem: --mode 'variable " + usage + "Usage:\n"},
      {{"--program", "qxmatch", "--mode", "fast"}, 0, "pxchem: warning: " + passed_on},
      {{"--program", "qxprobe", "--mode", "Identity"}, 1,
       "pxchem: --mode 'Identity' is not a mode the library knows (modes are compared exactly); "
       "did you mean 'identity'?\n"},
  };
  for (const auto& command : kWeighingCommands) {
    for (const auto& c : cases) {
      const std::vector<std::string> args = command_with(command, c.selection);
      SCOPED_TRACE(joined(args));
      const ToolRun r = run(args);
      EXPECT_EQ(r.exit_status, c.exit_status) << r.err;
      EXPECT_EQ(r.err.substr(0, c.err_start.size()), c.err_start);
      if (c.exit_status == 0) {
        EXPECT_EQ(r.err, c.err_start);
      } else {
        EXPECT_EQ(r.out, "");
      }
    }
  }
  const ToolRun check = run({"check", "--mode", "fast"});
  EXPECT_EQ(check.exit_status, 2);
  EXPECT_EQ(check.err.substr(0, 24), "pxchem: --mode 'fast' is");
  const ToolRun named = run({"check", "--program", "qxmatch", "--mode", "fast"});
  EXPECT_EQ(named.exit_status, 1);
  EXPECT_NE(named.out.find("selection: " + passed_on), std::string::npos) << named.out;
}

// ---- Warnings -------------------------------------------------------------------------------

struct Choice {
  std::vector<std::string> fixed, variable;
  const char* mode = nullptr;
};

// The peptide's monoisotopic mass as the library gives it for the selection, "%.10f\n".
std::string library_mass(const std::string& params, const Choice& choice, const std::string& seq) {
  std::string text;
  const ChildResult child = run_in_child([&] {
    put_params_dir(params.c_str());
    if (choice.mode != nullptr) put_search_mode(choice.mode);
    std::vector<const char*> fixed, variable;
    for (const std::string& n : choice.fixed) fixed.push_back(n.c_str());
    for (const std::string& n : choice.variable) variable.push_back(n.c_str());
    load_configuration(fixed.data(), static_cast<int>(fixed.size()), variable.data(),
                       static_cast<int>(variable.size()), nullptr, 0);
    double m = formula_monoisotopic_mass(get_n_term_formula());
    for (char c : seq) m += formula_monoisotopic_mass(get_aa_composition(c));
    m += formula_monoisotopic_mass(get_c_term_formula());
    std::printf("%.10f\n", m);
  });
  EXPECT_EQ(child.exit_status, 0) << child.out;
  return child.out;
}

// A selection the library applies otherwise than it may seem: exit 0, the library's result
// unchanged on standard output, and before it one warning line each on standard error, naming
// the definitions and residues concerned.
TEST_F(SelectionTest, WarnedSelections) {
  const std::string silac_note =
      " (only the residues of a DEQType=\"SILAC\" definition carry a fixed change into their "
      "variants)";
  const struct {
    Choice choice;
    std::string sequence;
    std::vector<std::string> warnings;
  } cases[] = {
      // Two fixed modifications on one residue add up; the cysteine name keeps the last.
      {{{"Carbamidomethyl", "Propionamide"}, {}},
       "PEPCK",
       {"fixed modifications 'Carbamidomethyl' and 'Propionamide' both change C: their formulas "
        "add up on C, and the cysteine modification is named 'Propionamide' only"}},
      {{{"Carbamidomethyl", "Carbamidomethyl"}, {}},
       "PEPCK",
       {"fixed modification 'Carbamidomethyl' changes C twice (it is named twice): its formula "
        "is added to C each time"}},
      {{{"Cyclic", "Carbamidomethyl"}, {}},
       "PEPCK",
       {"fixed modifications 'Cyclic' and 'Carbamidomethyl' each name the cysteine "
        "modification: it is named 'Carbamidomethyl' only"}},
      // For one terminus the last fixed modification applied wins.
      {{{"Acetyl", "Formyl"}, {}},
       "PEPCK",
       {"fixed modifications 'Acetyl' and 'Formyl' both change the N-terminal group: only the "
        "last, 'Formyl', counts"}},
      // A fixed terminal site does not look at its residue.
      {{{"PyroGlu"}, {}},
       "PEPCK",
       {"fixed modification 'PyroGlu' changes every peptide's N-terminal group: its terminal "
        "site names Q, but a fixed terminal site does not look at its residue (peptides that do "
        "not start with Q change too)"}},
      // Definitions that change nothing: one without a site is one of check's findings on
      // what the command uses.
      {{{"Empty"}, {}}, "PEPCK", {"mod 'Empty': no site, so selecting it changes nothing"}},
      {{{}, {"Empty"}, "variable"},
       "PEPCK",
       {"mod 'Empty': no site, so selecting it changes nothing"}},
      {{{}, {"Label15N"}, "variable"},
       "PEPCK",
       {"variable modification 'Label15N' is a labelling definition without a site: only as a "
        "fixed modification does it label, as a variable one it changes nothing"}},
      {{{"Caret"}, {}},
       "PEPCK",
       {"fixed modification 'Caret': site 1 has term '^', which a fixed modification does not "
        "apply (only 'n' and 'c')",
        "fixed modification 'Caret' changes nothing: none of its sites applies as a fixed "
        "modification"}},
      // A variant is made from the configured residue, without the fixed modification...
      {{{"MethylK"}, {"AcetylK"}, "variable"},
       "PEPkK",
       {"variable modification 'AcetylK' makes 'k' from K as configured, without fixed "
        "modification 'MethylK'" +
        silac_note}},
      // ... unless the residue is one of the SILAC definition's.
      {{{"SilacK"}, {"AcetylK"}, "variable"}, "PEPkK", {}},
      // The rank letter 'b' goes to the second form of any residue, the later one taking it.
      {{{}, {"Oxidation", "Dioxidation", "AcetylK", "Amidated", "MethylK"}, "variable"},
       "PEPmkbK",
       {"the modified forms M with 'Dioxidation' and K with 'MethylK' compete for the rank "
        "letter 'b' (it goes to the next form of any residue, the later replacing the earlier): "
        "'b' is K with 'MethylK'; M with 'Dioxidation' has no letter"}},
      {{{}, {"Oxidation", "Oxidation"}, "variable"},
       "PEPmbK",
       {"variable modification 'Oxidation' is named twice: each naming makes its own forms of "
        "its residues, under further letters"}},
      // Two variable terminal masses for one terminus: the last counts.
      {{{}, {"Amidated", "MethylEster"}, "variable"},
       "PEPK",
       {"variable modifications 'Amidated' and 'MethylEster' both set the variable C-terminal "
        "mass: only the last, 'MethylEster', counts"}},
      // A site with a ref is read with the referenced definition's first site: Acetyl's 'n'.
      {{{}, {"Formyl", "AcetylRef"}, "variable"},
       "PEPK",
       {"variable modifications 'Formyl' and 'AcetylRef' both set the variable N-terminal "
        "mass: only the last, 'AcetylRef', counts"}},
      // A labelling definition named twice is applied once: nothing to say.
      {{{"Label15N", "Label15N"}, {}}, "PEPK", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"peptide"};
    for (const auto& n : c.choice.fixed) args.insert(args.end(), {"--fixed", n});
    for (const auto& n : c.choice.variable) args.insert(args.end(), {"--variable", n});
    if (c.choice.mode != nullptr) args.insert(args.end(), {"--mode", c.choice.mode});
    args.push_back(c.sequence);
    SCOPED_TRACE(joined(args));
    const ToolRun r = run(args);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    std::string err;
    for (const std::string& w : c.warnings) err += "pxchem: warning: " + w + "\n";
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(r.out, library_mass(config_.path(), c.choice, c.sequence));
  }
}

// A residue-defined letter hides a variant: the configuration's own 'm' keeps Oxidation on M
// from getting a form.
TEST_F(SelectionTest, WarnsWhenAConfiguredLetterHidesAVariant) {
  ConfigDir own_m(selection_config(R"(<aa symbol="m" formula="C5 H9 N1 O2 S1"/>)"));
  const ToolRun r = run(own_m, {"residues", "--mode", "variable", "--variable", "Oxidation"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.err,
            "pxchem: warning: aa 'm': defined, but no residue list holds 'm', so no peptide can "
            "use it\n"
            "pxchem: warning: variable modification 'Oxidation' on M gets no letter: the "
            "configuration defines 'm' as a residue of its own, so M has no modified form by it\n");
  EXPECT_NE(r.out.find("\naaSymbols\tABCDEFGHIKLMNPQRSTVWXYZ\n"), std::string::npos) << r.out;
}

// Every weighing command warns alike, before its output.
TEST_F(SelectionTest, EveryWeighingCommandWarns) {
  for (const auto& command : kWeighingCommands) {
    const std::vector<std::string> args =
        command_with(command, {"--fixed", "Carbamidomethyl", "--fixed", "Propionamide"});
    SCOPED_TRACE(joined(args));
    const ToolRun r = run(args);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err.rfind("pxchem: warning: fixed modifications 'Carbamidomethyl' and "
                          "'Propionamide' both change C",
                          0),
              0u)
        << r.err;
    EXPECT_FALSE(r.out.empty());
  }
}

// ---- A faulty configuration named while weighing --------------------------------------------

// A named bracket brings its definition into what a command uses: a fault of that definition
// is warned as a selected one's is, by every command that reads sequences, once.
TEST_F(SelectionTest, FindingsOfBracketedDefinitionsAreWarnings) {
  std::string xml = selection_config();
  xml.insert(xml.find("</modifications>"),
             R"(<mod id="Oxy" formula="O1" formla="O1" type="variable"><site aa="M"/></mod>)");
  ConfigDir faulty(xml);
  const std::string warning =
      "pxchem: warning: mod 'Oxy': attribute 'formla' is not one the library reads; did you "
      "mean 'formula'?\n";
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"peptide", "PEPM[Oxy]K", "PM[Oxy]K"},
                                             {"fragments", "PEPM[Oxy]K"},
                                             {"isotopes", "--peptide", "PEPM[Oxy]K"}}) {
    SCOPED_TRACE(joined(args));
    const ToolRun r = run(faulty, args);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_FALSE(r.out.empty());
    EXPECT_EQ(r.err, warning);
  }
  // Selected, the definition is checked with the selection, and warned once.
  const ToolRun selected =
      run(faulty, {"peptide", "--variable", "Oxy", "--mode", "variable", "PEPM[Oxy]K"});
  EXPECT_EQ(selected.exit_status, 0) << selected.err;
  EXPECT_EQ(selected.err, warning);
}


// Before it weighs, a command runs check's checks on what it uses (the element table, the
// residues, the selected definitions) and prints each finding as a warning: a residue formula
// the library reads only in part is weighed in part, as the library does, but not quietly. A
// fault of a definition the selection leaves out is not the command's concern.
TEST_F(SelectionTest, FindingsInWhatIsUsedAreWarnings) {
  std::string xml = selection_config();
  const std::string k = R"(<aa symbol="K" formula="C6 H12 N2 O1"/>)";
  xml.replace(xml.find(k), k.size(), R"(<aa symbol="K" formula="C6 H12 N2,O1"/>)");
  xml.insert(xml.find("</modifications>"),
             R"(<mod id="Comma" formula="C2,H4" type="fixed"><site aa="C"/></mod>)");
  ConfigDir faulty(xml);
  const std::string k_finding =
      "pxchem: warning: aa 'K': formula 'C6 H12 N2,O1': reading stops at position 10, at ','; "
      "only 'C6 H12 N2' is weighed\n";
  for (const auto& command : kWeighingCommands) {
    for (const bool select : {false, true}) {
      std::vector<std::string> args =
          command_with(command, select ? std::vector<std::string>{"--fixed", "Comma"}
                                       : std::vector<std::string>{});
      SCOPED_TRACE(joined(args));
      const ToolRun r = run(faulty, args);
      EXPECT_EQ(r.exit_status, 0) << r.err;
      EXPECT_FALSE(r.out.empty());
      const std::string comma =
          select ? "pxchem: warning: mod 'Comma': formula 'C2,H4': reading stops at position 3, "
                   "at ','; only 'C2' is weighed\n"
                 : "";
      EXPECT_EQ(r.err, k_finding + comma);
    }
  }
  // Weighed as the library weighs it: K in part.
  const ToolRun r = run(faulty, {"peptide", "GK"});
  EXPECT_EQ(r.out, library_mass(faulty.path(), {}, "GK"));
}

// The same for the rules on what the weighing would get wrong: an element's abundances that
// miss 1 and an attribute of a residue the library does not read are the element table's and
// the residues' (every command warns), a misspelt type and a terminus the library does not
// apply are their definition's (only a command that selects it warns).
TEST_F(SelectionTest, WhatTheWeighingGetsWrongIsWarned) {
  std::string xml = selection_config();
  const std::string c = R"(<isotope mass="12.0" abund="0.9893"/>)";
  xml.replace(xml.find(c), c.size(), R"(<isotope mass="12.0" abund="0.9793"/>)");
  const std::string g = R"(<aa symbol="G" formula="C2 H3 N1 O1"/>)";
  xml.replace(xml.find(g), g.size(), R"(<aa symbol="G" formula="C2 H3 N1 O1" pkcterm="2.3"/>)");
  xml.insert(xml.find("</modifications>"),
             R"(<mod id="Cyc" formula="H-2" type="cylic"><site aa="C" term="N"/></mod>)");
  ConfigDir faulty(xml);
  const std::string everywhere =
      "pxchem: warning: element 'C': abundances sum to 0.99, not 1: the average mass weighs "
      "each isotope by its abundance as written, so it is 1% too light\n"
      "pxchem: warning: aa 'G': attribute 'pkcterm' is not one the library reads; did you mean "
      "'pkCterm'?\n";
  for (const auto& command : kWeighingCommands) {
    for (const bool select : {false, true}) {
      std::vector<std::string> args =
          command_with(command, select ? std::vector<std::string>{"--fixed", "Cyc"}
                                       : std::vector<std::string>{});
      SCOPED_TRACE(joined(args));
      const ToolRun r = run(faulty, args);
      EXPECT_EQ(r.exit_status, 0) << r.err;
      const std::string cyc =
          select ? "pxchem: warning: mod 'Cyc': type 'cylic' is not 'cyclic': the library "
                   "compares it exactly, so the definition is not cyclic; did you mean "
                   "'cyclic'?\n"
                   "pxchem: warning: site 1 'C' of mod 'Cyc': term 'N' is none of 'n', 'c', "
                   "'^', '$', so the library applies the site at no terminus; did you mean "
                   "'n'?\n"
                   // then the plan's notes of the selection
                   "pxchem: warning: fixed modification 'Cyc': site 1 has term 'N', which a "
                   "fixed modification does not apply (only 'n' and 'c')\n"
                   "pxchem: warning: fixed modification 'Cyc' changes nothing: none of its "
                   "sites applies as a fixed modification\n"
                 : "";
      EXPECT_EQ(r.err, everywhere + cyc);
    }
  }
}

// ---- The letters a peptide may use ----------------------------------------------------------

// 'o' joins the letters with CNBr (or the program qxfragment): residues lists it and peptide
// weighs it as the library does; without CNBr it is no letter. 'u' comes with --user-aa.
TEST_F(SelectionTest, AddedLettersAreListedAndWeighable) {
  for (const std::vector<std::string>& selection :
       {std::vector<std::string>{"--enzyme", "CNBr"},
        std::vector<std::string>{"--program", "qxfragment"}}) {
    SCOPED_TRACE(joined(selection));
    const ToolRun table = run(command_with({"residues"}, selection));
    ASSERT_EQ(table.exit_status, 0) << table.err;
    EXPECT_NE(table.out.find("\no\to\tHomoserine lactone\tC4 H6 O2\t"), std::string::npos)
        << table.out;
    const ToolRun r = run(command_with({"peptide", "YGGFo"}, selection));
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_TRUE(in_fresh_process([&] {
      config_.use();
      char expected[64];
      std::snprintf(expected, sizeof expected, "%.10f\n",
                    formula_monoisotopic_mass("H1") + formula_monoisotopic_mass("C9 H9 N1 O2") +
                        2 * formula_monoisotopic_mass("C2 H3 N1 O1") +
                        formula_monoisotopic_mass("C9 H9 N1 O1") +
                        formula_monoisotopic_mass("C4 H6 O2") + formula_monoisotopic_mass("O1 H1"));
      EXPECT_EQ(r.out, expected);
    }));
  }
  const ToolRun without = run({"peptide", "YGGFo"});
  EXPECT_EQ(without.exit_status, 1);
  const ToolRun user = run({"residues", "--user-aa", "C2 H2"});
  EXPECT_NE(user.out.find("\nu\tu\tUserAA\tC2 H2\t"), std::string::npos) << user.out;
}

// A tab or line feed in an id does not break a row or a line of the text output.
TEST_F(SelectionTest, ControlCharactersInIdsAreEscaped) {
  const ToolRun r = run({"residues", "--mode", "variable", "--variable", "Tab\tId"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_NE(r.out.find("\nm\tm\tTab\\tId\tC5 H9 N1 O2 S1\t"), std::string::npos) << r.out;
  const ToolRun mods = run({"mods"});
  ASSERT_EQ(mods.exit_status, 0) << mods.err;
  EXPECT_NE(mods.out.find("\nTab\\tId\nLine\\nFeed\n"), std::string::npos) << mods.out;
}

// ---- The shipped configuration ---------------------------------------------------------------

// Every shipped definition selected alone as a fixed modification weighs without a word, but
// for the six whose only site is a residue at the N-terminus, as a fixed modification they
// change every peptide's N-terminal group, and those that change several residues, which name
// the site-specific forms where the file has them. A heavy-labelled K weighs 8.0142 Da more.
TEST(ShippedSelections, OnlyTerminalResidueSitesAndSeveralResiduesAreWarnedAbout) {
  const std::vector<std::string> terminal_residue = {
      "Gln->pyro-Glu", "Glu->pyro-Glu", "Ammonia-loss", "Dehydrated", "Pyro-carbamidomethyl",
      "Met-loss"};
  const struct {
    const char* id;
    const char* residues;
    const char* forms;  // the site-specific forms named, "" for none
  } several[] = {
      {"Oxidation", "W, H and M", "'Oxidation (W)', 'Oxidation (H)' or 'Oxidation (M)'"},
      {"Phospho", "Y, T and S", "'Phospho (Y)', 'Phospho (T)' or 'Phospho (S)'"},
      {"Deamidated", "Q and N", "'Deamidated (Q)' or 'Deamidated (N)'"},
      {"Methyl", "E and D", "'Methyl (E)' or 'Methyl (D)'"},
      {"Nitro", "Y and W", "'Nitro (Y)' or 'Nitro (W)'"},
      {"Sulfo", "S, T and Y", "'Sulfo (S)', 'Sulfo (T)' or 'Sulfo (Y)'"},
      {"Label:13C(6)", "K and R", "'Label:13C(6) (K)' or 'Label:13C(6) (R)'"},
      {"iTRAQ4plex", "Y and K", "'iTRAQ4plex (Y)' or 'iTRAQ4plex (K)'"},
      {"Cation:Na", "D and E", "'Cation:Na (D)' or 'Cation:Na (E)'"},
      {"HexNAc", "S, T and N", "'HexNAc (S)', 'HexNAc (T)' or 'HexNAc (N)'"},
      {"SILAC K+8 R+10", "K and R", ""},
      // The residue sites together: what the name says, no narrower form of their own.
      {"Oxidation (HMW)", "W, H and M", ""},
      {"Phospho (STY)", "Y, T and S", ""},
      {"Deamidated (NQ)", "Q and N", ""},
      {"Methyl (DE)", "E and D", ""},
      {"Nitro (WY)", "Y and W", ""},
      {"Sulfo (STY)", "S, T and Y", ""},
      {"Label:13C(6) (KR)", "K and R", ""},
      {"iTRAQ4plex (KY)", "Y and K", ""},
      {"Cation:Na (DE)", "D and E", ""},
      {"HexNAc (NST)", "S, T and N", ""},
  };
  std::map<std::string, std::string> expected_err;
  for (const std::string& id : terminal_residue) expected_err[id] = "";
  for (const auto& c : several) {
    expected_err[c.id] = std::string("pxchem: warning: fixed modification '") + c.id +
                         "' changes " + c.residues +
                         " (a fixed modification applies every site it has)" +
                         (*c.forms != '\0' ? std::string("; for one residue alone, select ") +
                                                  c.forms
                                            : std::string()) +
                         "\n";
  }
  const ToolRun mods = ptxtest::run_pxchem({"--params", PTX_SHIPPED_PARAMS, "mods"});
  ASSERT_EQ(mods.exit_status, 0) << mods.err;
  size_t warned = 0;
  for (const std::string& id : lines_of(mods.out)) {
    SCOPED_TRACE(id);
    const ToolRun r =
        ptxtest::run_pxchem({"--params", PTX_SHIPPED_PARAMS, "peptide", "--fixed", id, "PEPTIDEK"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    const auto expected = expected_err.find(id);
    if (expected != expected_err.end()) ++warned;
    if (std::find(terminal_residue.begin(), terminal_residue.end(), id) !=
        terminal_residue.end()) {
      EXPECT_EQ(r.err.rfind("pxchem: warning: fixed modification '" + id +
                                "' changes every peptide's N-terminal group",
                            0),
                0u)
          << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    } else {
      EXPECT_EQ(r.err, expected == expected_err.end() ? "" : expected->second);
    }
  }
  EXPECT_EQ(warned, expected_err.size());

  const ToolRun light = ptxtest::run_pxchem({"--params", PTX_SHIPPED_PARAMS, "peptide", "GK"});
  const ToolRun heavy = ptxtest::run_pxchem(
      {"--params", PTX_SHIPPED_PARAMS, "peptide", "--fixed", "Label:13C(6)15N(2)", "GK"});
  ASSERT_EQ(heavy.exit_status, 0) << heavy.err;
  EXPECT_NEAR(std::stod(heavy.out) - std::stod(light.out), 8.0142, 1e-4);
}

// A named bracket on a residue with a fixed change that its forms do not keep weighs from the
// residue as configured: every command that reads sequences says so before its output, once a
// residue, naming the first sequence (or line) where it stands.
TEST(ShippedSelections, NamedBracketsThatLoseAFixedChangeAreWarnedAbout) {
  const std::string silac =
      " (only the residues of a DEQType=\"SILAC\" definition carry a fixed change into their "
      "variants)";
  const std::vector<std::string> selection = {"--fixed", "Carbamidomethyl", "--fixed",
                                              "Label:13C(6)15N(2)"};
  const std::vector<std::string> sequences = {"PEPTIDEK", "PEPK[GG]IDEK[GG]", "C[Carboxymethyl]K[GG]"};
  const std::string k_note = "the named bracket on K at residue 4 weighs K as configured, without "
                             "fixed modification 'Label:13C(6)15N(2)'" + silac + "\n";
  const std::string c_note = "the named bracket on C at residue 1 weighs C as configured, without "
                             "fixed modification 'Carbamidomethyl'" + silac + "\n";
  const std::string by_sequence = "pxchem: warning: sequence 'PEPK[GG]IDEK[GG]': " + k_note +
                                  "pxchem: warning: sequence 'C[Carboxymethyl]K[GG]': " + c_note;
  const std::string by_line =
      "pxchem: warning: line 2: " + k_note + "pxchem: warning: line 3: " + c_note;
  std::string file;
  for (const std::string& s : sequences) file += s + "\n";
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"peptide"}, std::vector<std::string>{"fragments"},
        std::vector<std::string>{"isotopes", "--peptide"}}) {
    for (const bool from_file : {false, true}) {
      std::vector<std::string> args = {"--params", PTX_SHIPPED_PARAMS};
      args.insert(args.end(), command.begin(), command.end());
      args.insert(args.end(), selection.begin(), selection.end());
      if (from_file) {
        args.insert(args.end(), {"--file", "-"});
      } else {
        args.insert(args.end(), sequences.begin(), sequences.end());
      }
      SCOPED_TRACE(joined(args));
      const ToolRun r = ptxtest::run_pxchem(args, from_file ? file : "");
      EXPECT_EQ(r.exit_status, 0) << r.err;
      EXPECT_EQ(r.err, from_file ? by_line : by_sequence);
      EXPECT_FALSE(r.out.empty());
    }
  }
  // SILAC residues keep their label in a bracket: nothing to say of the bracket (the definition
  // changes two residues, as the plan says).
  const ToolRun silac_run = ptxtest::run_pxchem(
      {"--params", PTX_SHIPPED_PARAMS, "peptide", "--fixed", "SILAC K+8 R+10", "PEPK[GG]R"});
  EXPECT_EQ(silac_run.exit_status, 0);
  EXPECT_EQ(silac_run.err,
            "pxchem: warning: fixed modification 'SILAC K+8 R+10' changes K and R (a fixed "
            "modification applies every site it has)\n");
}

}  // namespace
}  // namespace ptxtest
