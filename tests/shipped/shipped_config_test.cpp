// The shipped configuration, msparams_ptx/pxconfig.xml: it loads, and its elements, residues
// and modification definitions hold the reference facts (reference_tables.h).
#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "chemconfig/config_document.h"
#include "chemconfig/config_loader.h"
#include "chemconfig/element_table.h"
#include "common/settings.h"
#include "formula/formula.h"
#include "residues/amino_acids.h"
#include "shipped/document_reading.h"
#include "shipped/reference_tables.h"
#include "support/child_process.h"

namespace {

using shipped::kIsotopes;
using shipped::kResidues;

// Every case starts from a fresh process that loads the shipped file.
void load_shipped() {
  put_params_dir(shipped::params_dir());
  ASSERT_EQ(load_configuration(nullptr, 0, nullptr, 0, nullptr, 0), 0);
}

// The element table holds every isotope of the reference, in its order, with the valencies;
// the monoisotopic mass is the first isotope's and the average the abundance-weighted sum.
void check_elements() {
  load_shipped();
  std::vector<std::string> order;
  std::map<std::string, std::vector<const shipped::Isotope*>> isotopes;
  for (const shipped::Isotope& i : kIsotopes) {
    if (isotopes[i.symbol].empty()) order.push_back(i.symbol);
    isotopes[i.symbol].push_back(&i);
  }
  ASSERT_EQ(element_count, static_cast<int>(order.size()));
  for (int e = 0; e < element_count; ++e) {
    const std::string& symbol = order[e];
    SCOPED_TRACE(symbol);
    ASSERT_STREQ(element_symbols[e], symbol.c_str());
    int valency = -1;
    for (const shipped::Valency& v : shipped::kValencies) {
      if (symbol == v.symbol) valency = v.valency;
    }
    EXPECT_EQ(element_valency[e], valency);
    const auto& list = isotopes[symbol];
    ASSERT_EQ(isotope_count[e], static_cast<int>(list.size()));
    double average = 0.0;
    double total = 0.0;
    for (size_t j = 0; j < list.size(); ++j) {
      EXPECT_EQ(isotope_mass[e][j], list[j]->mass) << "isotope " << j;
      EXPECT_EQ(isotope_abundance[e][j], list[j]->abundance) << "isotope " << j;
      if (j > 0) {
        EXPECT_GE(list[j - 1]->abundance, list[j]->abundance) << "isotope " << j;
      }
      average += list[j]->abundance * list[j]->mass;
      total += list[j]->abundance;
    }
    EXPECT_NEAR(total, 1.0, 1e-9);
    EXPECT_DOUBLE_EQ(formula_monoisotopic_mass(symbol.c_str()), list[0]->mass);
    EXPECT_NEAR(formula_average_mass(symbol.c_str()), average, 1e-9);
  }
}
TEST(ShippedElements, EveryIsotopeOfTheReferenceInOrder) {
  EXPECT_TRUE(ptxtest::in_fresh_process(check_elements));
}

// Residue masses agree with the reference within 1e-6 Da: monoisotopic through the residue's
// composition, average through aaMass; the pK values and names are the reference's; B, X and Z
// take the values of D, L and E.
void check_residues() {
  load_shipped();
  for (const shipped::Residue& r : kResidues) {
    SCOPED_TRACE(std::string(1, r.symbol));
    const unsigned char c = static_cast<unsigned char>(r.symbol);
    EXPECT_STREQ(get_aa_composition(r.symbol), r.formula);
    EXPECT_NEAR(formula_monoisotopic_mass(get_aa_composition(r.symbol)), r.mono, 1e-6);
    EXPECT_NEAR(aaMass[c], r.average, 1e-6);
    EXPECT_EQ(aaPkCterm[c], r.pkCterm);
    EXPECT_EQ(aaPkNterm[c], r.pkNterm);
    EXPECT_EQ(aaPkAside[c], r.pkAside);
    EXPECT_EQ(aaPkBside[c], r.pkBside);
    ASSERT_NE(aaTable[c].id, nullptr);
    EXPECT_STREQ(aaTable[c].id, r.name);
  }
  const char pairs[][2] = {{'B', 'D'}, {'X', 'L'}, {'Z', 'E'}};
  for (const auto& p : pairs) {
    SCOPED_TRACE(std::string(1, p[0]));
    const unsigned char s = static_cast<unsigned char>(p[0]);
    const unsigned char r = static_cast<unsigned char>(p[1]);
    EXPECT_EQ(aaMass[s], aaMass[r]);
    EXPECT_EQ(aaPkCterm[s], aaPkCterm[r]);
    EXPECT_EQ(aaPkNterm[s], aaPkNterm[r]);
    EXPECT_EQ(aaPkAside[s], aaPkAside[r]);
    EXPECT_EQ(aaPkBside[s], aaPkBside[r]);
  }
  // Without CNBr the homoserine lactone stays out of the table.
  EXPECT_EQ(aaTable[static_cast<unsigned char>('o')].formula, nullptr);
  EXPECT_STREQ(aaSymbolsNoBZ, "ACDEFGHIKLMNPQRSTVWXY");
}
TEST(ShippedResidues, MassesPkValuesAndNamesOfTheReference) {
  EXPECT_TRUE(ptxtest::in_fresh_process(check_residues));
}

// With the enzyme CNBr the homoserine lactone 'o' joins the lists with the reference's masses.
void check_homoserine_lactone() {
  put_enzyme("CNBr");
  load_shipped();
  const shipped::Residue& o = shipped::kHomoserineLactone;
  EXPECT_STREQ(aaSymbolsNoBZ, "ACDEFGHIKLMNPQRSTVWXYo");
  EXPECT_STREQ(get_aa_composition('o'), o.formula);
  EXPECT_NEAR(formula_monoisotopic_mass(get_aa_composition('o')), o.mono, 1e-6);
  EXPECT_NEAR(formula_average_mass(get_aa_composition('o')), o.average, 1e-6);
  EXPECT_STREQ(aaTable[static_cast<unsigned char>('o')].id, o.name);
  double pk[4] = {0, 0, 0, 0};
  get_aa_pk_values('o', &pk[0], &pk[1], &pk[2], &pk[3]);
  for (double v : pk) EXPECT_EQ(v, shipped::kNone);
}
TEST(ShippedResidues, HomoserineLactoneForCyanogenBromide) {
  EXPECT_TRUE(ptxtest::in_fresh_process(check_homoserine_lactone));
}

// The words of a sites text ("*n C") that are, or are not, sites on any residue's terminus.
std::string terminal_words(const std::string& sites, bool terminal) {
  std::istringstream words(sites);
  std::string word, kept;
  while (words >> word) {
    if ((word[0] == '*') != terminal) continue;
    if (!kept.empty()) kept += ' ';
    kept += word;
  }
  return kept;
}

// Every reference modification is defined with its composition, which weighs within 5e-5 Da
// of Unimod's delta mass, and with the sites of its specificities; where its terminal sites
// stand in a definition of their own, the two together hold them all.
void check_reference_modifications() {
  load_shipped();
  for (const shipped::ReferenceModification& m : shipped::kReferenceModifications) {
    SCOPED_TRACE(m.id);
    const CXmlElement mod = shipped::find_definition(m.id);
    ASSERT_FALSE(mod.empty());
    EXPECT_EQ(shipped::attribute(mod, L"formula"), m.formula);
    EXPECT_NEAR(formula_monoisotopic_mass(m.formula), m.mono, 5e-5);
    EXPECT_EQ(shipped::attribute(mod, L"type"), "standard");
    const shipped::TerminalPart* part = nullptr;
    for (const shipped::TerminalPart& p : shipped::kTerminalParts) {
      if (std::string(p.of) == m.id) part = &p;
    }
    if (part == nullptr) {
      EXPECT_EQ(shipped::sites_text(mod), m.sites);
      continue;
    }
    EXPECT_EQ(shipped::sites_text(mod), terminal_words(m.sites, false));
    const CXmlElement terminal = shipped::find_definition(part->id);
    ASSERT_FALSE(terminal.empty());
    EXPECT_EQ(shipped::attribute(terminal, L"formula"), m.formula);
    EXPECT_EQ(shipped::attribute(terminal, L"type"), "standard");
    EXPECT_EQ(shipped::sites_text(terminal), terminal_words(m.sites, true));
  }
}
TEST(ShippedModifications, EveryReferenceModificationWithItsSites) {
  EXPECT_TRUE(ptxtest::in_fresh_process(check_reference_modifications));
}

// Each site-specific form has its reference definition's formula, type and useMetabolicIsotope
// and only its own sites, and follows every other definition in the file: the reference's and
// the suite's own keep their places.
void check_site_forms() {
  load_shipped();
  const CXmlNodeList mods = modificationsElement.selectNodes(L"mod");
  const int others = static_cast<int>(std::size(shipped::kReferenceModifications) +
                                       std::size(shipped::kExtraModifications));
  ASSERT_EQ(mods.length(), others + static_cast<int>(std::size(shipped::kSiteForms)));
  for (size_t i = 0; i < std::size(shipped::kSiteForms); ++i) {
    const shipped::SiteForm& f = shipped::kSiteForms[i];
    SCOPED_TRACE(f.id);
    const CXmlElement form = mods.item(others + static_cast<int>(i)).asElement();
    EXPECT_EQ(shipped::attribute(form, L"id"), f.id);
    const CXmlElement of = shipped::find_definition(f.of);
    ASSERT_FALSE(of.empty());
    for (const wchar_t* name : {L"formula", L"type", L"useMetabolicIsotope", L"DEQType"}) {
      EXPECT_EQ(shipped::attribute(form, name), shipped::attribute(of, name));
      EXPECT_EQ(shipped::has_attribute(form, name), shipped::has_attribute(of, name));
    }
    EXPECT_EQ(shipped::sites_text(form), f.sites);
  }
}
TEST(ShippedModifications, SiteFormsAfterTheOtherDefinitions) {
  EXPECT_TRUE(ptxtest::in_fresh_process(check_site_forms));
}

// What every definition needs to be read as the library reads it: a unique id, a type, at
// least one site and a formula on the mod or on each of its sites (labelling modifications
// excepted, whose sites and formula are never read), an aa on every site, and only formulas
// the element table can weigh in full. The set of definitions is the reference's, the suite's
// own and the site-specific forms, no more.
void check_definitions() {
  load_shipped();
  std::set<std::string> expected;
  for (const auto& m : shipped::kReferenceModifications) expected.insert(m.id);
  for (const char* id : shipped::kExtraModifications) expected.insert(id);
  for (const auto& f : shipped::kSiteForms) expected.insert(f.id);
  std::set<std::string> seen;
  const CXmlNodeList mods = modificationsElement.selectNodes(L"mod");
  for (int i = 0; i < mods.length(); ++i) {
    const CXmlElement mod = mods.item(i).asElement();
    const std::string id = shipped::attribute(mod, L"id");
    SCOPED_TRACE(id);
    EXPECT_TRUE(seen.insert(id).second) << "defined twice";
    EXPECT_TRUE(shipped::has_attribute(mod, L"type"));
    const bool labelling = shipped::has_attribute(mod, L"isotope");
    const bool own_formula = shipped::has_attribute(mod, L"formula");
    if (own_formula) {
      EXPECT_TRUE(shipped::weighs_in_full(shipped::attribute(mod, L"formula")));
    }
    const CXmlNodeList sites = mod.selectNodes(L"./site");
    for (int s = 0; s < sites.length(); ++s) {
      const CXmlElement site = sites.item(s).asElement();
      SCOPED_TRACE("site " + std::to_string(s));
      EXPECT_TRUE(shipped::has_attribute(site, L"aa"));
      if (shipped::has_attribute(site, L"formula")) {
        EXPECT_TRUE(shipped::weighs_in_full(shipped::attribute(site, L"formula")));
      } else {
        EXPECT_TRUE(own_formula) << "a site without a formula in a mod without one";
      }
    }
    // A definition without a site changes nothing when it is selected; a labelling one is
    // the exception, since it works on the element table.
    if (!labelling) {
      EXPECT_GT(sites.length(), 0) << "no site";
    }
  }
  EXPECT_EQ(seen, expected);
}
TEST(ShippedModifications, EveryDefinitionIsComplete) {
  EXPECT_TRUE(ptxtest::in_fresh_process(check_definitions));
}

}  // namespace
