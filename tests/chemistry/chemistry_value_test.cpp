// The chemistry as a value: two chemistries in one process agree with fresh processes built with
// each selection alone, a configuration the build refuses comes back as findings and the process
// goes on, and a build's stop carries the very bytes the process build writes.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "chemconfig/config_loader.h"
#include "common/settings.h"
#include "formula/formula.h"
#include "residues/amino_acids.h"
#include "peptide/isotope_pattern.h"
#include "peptide/peptide.h"
#include "support/child_process.h"
#include "support/config_fixture.h"

namespace ptxtest {
namespace {

// What a selection gives one peptide: its masses, its b and y ions and its isotope pattern.
struct Weighing {
  double mono = 0.0;
  double average = 0.0;
  std::vector<double> b, y;
  std::vector<IsotopePeak> peaks;
};

// Every value as hexadecimal floating point, one per line: exact through a pipe.
std::string serialize(const Weighing& w) {
  std::string out;
  auto put = [&out](double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%a\n", v);
    out += text;
  };
  put(w.mono);
  put(w.average);
  for (double v : w.b) put(v);
  for (double v : w.y) put(v);
  for (const IsotopePeak& p : w.peaks) {
    put(static_cast<double>(p.peak));
    put(p.mass);
    put(p.abundance);
  }
  return out;
}

// The weighing of sequence over the peptide read (by either form of read_peptide).
Weighing weigh_read(const Peptide& peptide, const std::string& formula_of_peptide,
                    const ptx::Chemistry* chemistry) {
  Weighing w;
  w.mono = peptide_mass(peptide, false);
  w.average = peptide_mass(peptide, true);
  EXPECT_TRUE(fragment_masses(peptide, IonType::b, false, &w.b).ok());
  EXPECT_TRUE(fragment_masses(peptide, IonType::y, false, &w.y).ok());
  const IsotopePattern pattern = chemistry != nullptr
                                     ? isotope_pattern(*chemistry, formula_of_peptide.c_str())
                                     : isotope_pattern(formula_of_peptide.c_str());
  EXPECT_TRUE(pattern.ok());
  w.peaks = pattern.peaks;
  return w;
}

struct SelectionCase {
  const char* name;
  std::vector<std::string> fixed;
};

const char kSequence[] = "PEPTIDEKCR";

// A fresh process built with the selection alone, through the process interface.
std::string fresh_process_weighing(const SelectionCase& c) {
  const ChildResult child = run_in_child([&] {
    put_params_dir(PTX_SHIPPED_PARAMS);
    std::vector<const char*> names;
    for (const std::string& n : c.fixed) names.push_back(n.c_str());
    load_configuration(names.data(), static_cast<int>(names.size()), nullptr, 0, nullptr, 0);
    Peptide peptide;
    if (!read_peptide(kSequence, std::strlen(kSequence), &peptide).ok()) std::exit(3);
    const std::string formula = composition_formula(peptide_composition(peptide));
    const std::string out = serialize(weigh_read(peptide, formula, nullptr));
    std::fwrite(out.data(), 1, out.size(), stdout);
  });
  EXPECT_EQ(child.exit_status, 0);
  return child.out;
}

// Natural and 15N, light and SILAC heavy: built side by side in one process, each weighs as a
// process built with its selection alone.
TEST(ChemistryValue, TwoChemistriesAgreeWithFreshProcesses) {
  const std::vector<SelectionCase> cases = {
      {"natural", {}},
      {"15N", {"Label:15N (metabolic)"}},
      {"light, carbamidomethyl", {"Carbamidomethyl"}},
      {"SILAC heavy", {"Carbamidomethyl", "SILAC K+8 R+10"}},
  };
  const ptx::ConfigurationResult read = ptx::read_configuration(PTX_SHIPPED_PARAMS);
  ASSERT_TRUE(read.ok());
  std::vector<std::shared_ptr<const ptx::Chemistry>> built;
  for (const SelectionCase& c : cases) {
    ptx::Selection selection;
    selection.fixed = c.fixed;
    const ptx::ChemistryResult result = ptx::build_chemistry(*read.configuration, selection);
    ASSERT_TRUE(result.ok()) << c.name << ": " << (result.diagnostics.empty() ? std::string()
                                                   : result.diagnostics[0].message);
    built.push_back(result.chemistry);
  }
  std::vector<std::string> values;
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    Peptide peptide;
    ASSERT_TRUE(read_peptide(*built[i], kSequence, std::strlen(kSequence), &peptide).ok());
    EXPECT_EQ(peptide.chemistry, built[i]);
    const std::string formula = composition_formula(*built[i], peptide_composition(peptide));
    values.push_back(serialize(weigh_read(peptide, formula, built[i].get())));
    EXPECT_EQ(values.back(), fresh_process_weighing(cases[i]));
  }
  // The selections differ, so the values do: no chemistry leaked into another.
  EXPECT_NE(values[0], values[1]);
  EXPECT_NE(values[2], values[3]);
  // Nothing of the process was built or changed.
  EXPECT_FALSE(config_loaded);
}

// A configuration the build refuses: the findings come back and the process goes on.
TEST(ChemistryValue, RefusedConfigurationReturnsFindings) {
  const ptx::ConfigurationResult read = ptx::parse_configuration(
      std::string("<pxconfig><elements><element symbol='H'/></elements><aminoAcids>") +
          kPlainAminoAcids + "</aminoAcids></pxconfig>",
      "broken");
  ASSERT_TRUE(read.ok());
  const ptx::ChemistryResult result = ptx::build_chemistry(*read.configuration, {});
  EXPECT_FALSE(result.ok());
  ASSERT_FALSE(result.diagnostics.empty());
  EXPECT_EQ(result.diagnostics[0].severity, ptx::Severity::kFatal);
  EXPECT_EQ(result.diagnostics[0].code, ptx::code::kElementNoIsotope);
  EXPECT_EQ(result.diagnostics[0].place.index, 0);
  EXPECT_EQ(result.diagnostics[0].place.id, "H");
  EXPECT_NE(result.diagnostics[0].process_message.find("broken/pxconfig.xml"), std::string::npos);

  const ptx::ConfigurationResult unreadable = ptx::parse_configuration("<pxconfig>", "cut");
  EXPECT_FALSE(unreadable.ok());
  ASSERT_EQ(unreadable.diagnostics.size(), 1u);
  EXPECT_EQ(unreadable.diagnostics[0].code, ptx::code::kUnreadable);
}

// The configuration's findings: every problem of its element and residue sections, read by the
// readers the build uses, each with the message the build would stop with; then what stops the
// default build when the sections hold nothing.
TEST(ChemistryValue, ConfigurationFindingsListEverySectionProblem) {
  const std::string xml =
      std::string("<pxconfig><elements>") +
      "<element symbol='C'><isotope mass='12' abund='1'/></element>"
      "<element symbol='H'/>"
      "<element symbol='C'><isotope mass='-1' abund='2'/></element>"
      "</elements><aminoAcids>" + kPlainAminoAcids + "<aa formula='C1'/></aminoAcids></pxconfig>";
  const ptx::ConfigurationResult read = ptx::parse_configuration(xml, "lab");
  ASSERT_TRUE(read.ok());
  const std::vector<ptx::Diagnostic>& found = read.configuration->diagnostics();
  std::vector<std::string> codes;
  for (const ptx::Diagnostic& d : found) codes.push_back(d.code);
  EXPECT_EQ(codes, (std::vector<std::string>{ptx::code::kElementNoIsotope,
                                              ptx::code::kElementSymbolTwice,
                                              ptx::code::kIsotopeBadMass,
                                              ptx::code::kResidueNoSymbol}));
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0].place.index, 1);
  EXPECT_EQ(found[0].place.id, "H");
  EXPECT_EQ(found[0].process_message,
            "<br><b>ERROR:</b> Element 2 (H) of the &lt;elements&gt; section in "
            "lab/pxconfig.xml has no isotope.\n");
  EXPECT_EQ(found[2].place.attribute, "mass");
  EXPECT_EQ(found[3].place.section, "aminoAcids");
  // The build stops on the residue first, as the process build does: residues are read before
  // the element table is.
  const ptx::ChemistryResult built = ptx::build_chemistry(*read.configuration, {});
  ASSERT_FALSE(built.ok());
  EXPECT_EQ(built.diagnostics[0].process_message, found[3].process_message);

  const ptx::ConfigurationResult clean = ptx::read_configuration(PTX_SHIPPED_PARAMS);
  ASSERT_TRUE(clean.ok());
  EXPECT_TRUE(clean.configuration->diagnostics().empty());
}

// A stop as the process build writes it: for each configuration and selection, the first fatal
// finding's message is the bytes after the banner, and what the build writes before the banner
// is the finding's output_before.
struct StopCase {
  const char* name;
  const char* xml;
  std::vector<std::string> fixed;
  std::vector<std::string> variable;
  const char* code;
};

constexpr char kElements[] =
    "<elements><element symbol='C'><isotope mass='12' abund='1'/></element>"
    "<element symbol='H'><isotope mass='1.0078' abund='1'/></element>"
    "<element symbol='N'><isotope mass='14.003' abund='1'/></element>"
    "<element symbol='O'><isotope mass='15.995' abund='1'/></element></elements>";

std::string with_residues(const std::string& residues, const std::string& mods = "") {
  std::string xml = std::string("<pxconfig>") + kElements + "<aminoAcids>" + kPlainAminoAcids +
                    residues + "</aminoAcids>";
  if (!mods.empty()) xml += "<modifications>" + mods + "</modifications>";
  return xml + "</pxconfig>";
}

TEST(ChemistryValue, StopsCarryTheProcessBuildsBytes) {
  const std::vector<StopCase> cases = {
      {"isotope without mass", "", {}, {}, ptx::code::kIsotopeNoMass},
      {"residue naming an undefined element", nullptr, {}, {}, ptx::code::kFormulaUndefinedElement},
      {"undefined fixed modification", nullptr, {"Nothing"}, {}, ptx::code::kModificationUndefined},
      {"labelling without element", nullptr, {"Label"}, {}, ptx::code::kModificationRefused},
      // A refusal that says something is too long is still the modification's refusal.
      {"labelling element too long", "element='Nitrogen'", {"Label"}, {},
       ptx::code::kModificationRefused},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string xml;
    if (std::string(c.name) == "isotope without mass") {
      xml = std::string("<pxconfig><elements><element symbol='C'><isotope abund='1'/></element>"
                        "</elements><aminoAcids>") +
            kPlainAminoAcids + "</aminoAcids></pxconfig>";
    } else if (std::string(c.name) == "residue naming an undefined element") {
      xml = with_residues("<aa symbol='K' formula='Se1'/>");
    } else {
      const std::string extra = c.xml != nullptr ? std::string(" ") + c.xml : "";
      xml = with_residues("", "<mod id='Label' type='standard' isotope='Nx'" + extra + "/>");
    }
    const ConfigDir dir(xml);
    const ptx::ConfigurationResult read = ptx::read_configuration(dir.path());
    ASSERT_TRUE(read.ok());
    ptx::Selection selection;
    selection.fixed = c.fixed;
    selection.variable = c.variable;
    const ptx::ChemistryResult result = ptx::build_chemistry(*read.configuration, selection);
    ASSERT_FALSE(result.ok());
    const ptx::Diagnostic& stop = result.diagnostics.at(0);
    EXPECT_EQ(stop.code, c.code);

    const ChildResult child = run_in_child([&] {
      // The build's findings are what the process build writes when it starts with no error
      // pending: a system error line belongs to what the build meets, not to the caller's past.
      errno = 0;
      put_params_dir(dir.path().c_str());
      std::vector<const char*> fixed, variable;
      for (const std::string& n : c.fixed) fixed.push_back(n.c_str());
      for (const std::string& n : c.variable) variable.push_back(n.c_str());
      load_configuration(fixed.data(), static_cast<int>(fixed.size()), variable.data(),
                         static_cast<int>(variable.size()), nullptr, 0);
    });
    EXPECT_EQ(child.exit_status, 1);
    EXPECT_EQ(child.out, stop.output_before + "\nERROR MESSAGE\n-------------\n\n" +
                             stop.process_message);
  }
}

// The process chemistry as a value: its snapshot weighs as the process does when its build
// returns, stays as it was when the process's terminal groups change, and the selection it was
// built with can be asked for, so that a program learns that a later selection is not in force.
TEST(ChemistryValue, DefaultChemistryIsTheProcessBuildsSnapshot) {
  EXPECT_TRUE(in_fresh_process([] {
    EXPECT_FALSE(ptx::default_selection().has_value());
    put_params_dir(PTX_SHIPPED_PARAMS);
    const char* fixed[] = {"Carbamidomethyl"};
    load_configuration(fixed, 1, nullptr, 0, nullptr, 0);
    const std::shared_ptr<const ptx::Chemistry> chemistry = ptx::default_chemistry();
    ASSERT_NE(chemistry, nullptr);
    ASSERT_TRUE(ptx::default_selection().has_value());
    EXPECT_EQ(ptx::default_selection()->fixed, std::vector<std::string>{"Carbamidomethyl"});
    double process = 0.0, value = 0.0;
    ASSERT_TRUE(peptide_mass(kSequence, std::strlen(kSequence), false, &process).ok());
    ASSERT_TRUE(peptide_mass(*chemistry, kSequence, std::strlen(kSequence), false, &value).ok());
    EXPECT_EQ(process, value);
    EXPECT_STREQ(chemistry->residue_formula('C'), get_aa_composition('C'));
    // A later change of the process's groups reaches the process forms, not the snapshot.
    put_n_term("Acetyl", "C2 H3 O1");
    double acetylated = 0.0, unchanged = 0.0;
    ASSERT_TRUE(peptide_mass(kSequence, std::strlen(kSequence), false, &acetylated).ok());
    ASSERT_TRUE(peptide_mass(*chemistry, kSequence, std::strlen(kSequence), false, &unchanged).ok());
    EXPECT_NE(acetylated, process);
    EXPECT_EQ(unchanged, value);
  }));
  // A formula mass asked first builds the process chemistry without the selection a later load
  // names; the default selection says so.
  EXPECT_TRUE(in_fresh_process([] {
    put_params_dir(PTX_SHIPPED_PARAMS);
    formula_monoisotopic_mass("C1");
    const char* fixed[] = {"Carbamidomethyl"};
    load_configuration(fixed, 1, nullptr, 0, nullptr, 0);
    ASSERT_TRUE(ptx::default_selection().has_value());
    EXPECT_TRUE(ptx::default_selection()->fixed.empty());
  }));
}

}  // namespace
}  // namespace ptxtest
