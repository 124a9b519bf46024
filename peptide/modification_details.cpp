// The modification definitions in detail: every <mod> element as the configuration writes it,
// with the deltas of its formulas over the element table as loaded.
#include <cstring>
#include <string>
#include <vector>

#include "chemconfig/config_document.h"
#include "chemconfig/config_loader.h"
#include "chemconfig/element_table.h"
#include "chemistry/chemistry_data.h"
#include "chemistry/state.h"
#include "formula/formula.h"
#include "modifications/modifications.h"
#include "peptide/chemistry.h"
#include "peptide/peptide.h"
#include "residues/amino_acids.h"

using chemistry_state::st;

namespace {

// The element masses as loaded: the table's own, with a labelling exchange undone.
struct LoadedMasses {
  // Both vectors follow the order of formula_elements, so their data can be handed to the weighing
  // functions in place of the table's own masses.
  std::vector<double> mono;
  std::vector<double> average;
};

// Exact, case-sensitive search; -1 when no symbol matches, which callers must test before using it
// as an index.
int element_index(const char* symbol) {
  for (int i = 0; i < st().formula_elements.count; ++i) {
    if (std::strcmp(st().formula_elements.symbols[i], symbol) == 0) return i;
  }
  return -1;
}

// Works on copies, so undoing the exchange here leaves the shared table as it stands for other
// readers.
LoadedMasses loaded_masses() {
  chemistry_state::ChemistryState& s = st();
  ensure_elements_loaded();
  const size_t n = static_cast<size_t>(s.formula_elements.count);
  LoadedMasses masses;
  masses.mono.assign(s.formula_elements.monoisotopic_mass,
                     s.formula_elements.monoisotopic_mass + n);
  masses.average.assign(s.formula_elements.average_mass, s.formula_elements.average_mass + n);
  if (s.metabolicLabelling) {
    const int a = element_index(s.labelElement);
    const int b = element_index(s.labelIsotope);
    // A -1 cast to size_t would index far outside the vectors, so both symbols must be found
    // first.
    if (a >= 0 && b >= 0 && a != b) {
      // Swapping a second time restores the start: masses loaded as 14 and 15 stand as 15 and 14
      // while labelled, and come back as 14 and 15.
      std::swap(masses.mono[static_cast<size_t>(a)], masses.mono[static_cast<size_t>(b)]);
      std::swap(masses.average[static_cast<size_t>(a)], masses.average[static_cast<size_t>(b)]);
    }
  }
  return masses;
}

// An absent attribute and an empty one both return empty text; only *present tells them apart, so
// it must not be null.
std::string attribute(const CXmlAttributeMap& attributes, const wchar_t* name, bool* present) {
  std::wstring text;
  *present = getStringAttribute(attributes, name, &text);
  return *present ? narrow_text(text) : std::string();
}

// Weighs formula with the loaded masses; false (with *why) when a symbol is undefined.
bool weigh_loaded(const std::string& formula, const LoadedMasses& masses, double* mono,
                  double* average, std::string* why) {
  // Comes before any weighing, so that a symbol the table lacks becomes a message for this one
  // definition.
  PeptideError error;
  if (!formula_weighable(formula.c_str(), 0, &error)) {
    *why = error.message;
    return false;
  }
  // A count the weighing refuses is this definition's fault, told like an undefined element's:
  // the others are listed all the same.
  const FormulaReading read = formula_read_mass(formula.c_str(), masses.mono.data());
  // One range check serves both masses, since the average is weighed from the same text and so the
  // same counts. On refusal *mono and *average stay untouched.
  if (read.out_of_range) {
    *why = "the formula '" + printable_text(formula) +
           "' has a count (or a sum of counts) outside the range of a 32-bit count";
    return false;
  }
  *mono = read.mass;
  *average = formula_to_numeric(formula.c_str(), masses.average.data());
  return true;
}

}  // namespace

std::vector<ModificationDetails> modification_details() {
  if (!st().config_loaded) load_configuration(nullptr, 0, nullptr, 0, nullptr, 0);
  ensure_aa_table();
  std::vector<ModificationDetails> all;
  // Without the section there is nothing to weigh, so the masses are not fetched.
  if (st().modificationsElement.empty()) return all;
  // Taken once, as every definition and site is weighed over the same masses.
  const LoadedMasses masses = loaded_masses();
  CXmlNodeList mods = st().modificationsElement.selectNodes(L"./mod");
  const int n = mods.length();
  for (int i = 0; i < n; ++i) {
    CXmlElement mod = mods.item(i).asElement();
    if (mod.empty()) continue;
    CXmlAttributeMap attributes = mod.attributes();
    ModificationDetails d;
    // Receives the presence of attributes for which only the text is kept.
    bool present = false;
    d.id = attribute(attributes, L"id", &d.has_id);
    d.formula = attribute(attributes, L"formula", &d.has_formula);
    if (d.has_formula) {
      // A failure leaves both deltas at 0.0 and the reason in weigh_error; the definition is still
      // listed.
      d.weighed = weigh_loaded(d.formula, masses, &d.mono, &d.average, &d.weigh_error);
    } else {
      d.weigh_error = "no formula";
    }
    d.type = attribute(attributes, L"type", &present);
    d.cyclic = d.type == "cyclic";
    d.label_isotope = attribute(attributes, L"isotope", &d.labelling);
    d.label_element = attribute(attributes, L"element", &present);
    d.silac = attribute(attributes, L"DEQType", &present) == "SILAC";
    int ignored = 0;
    // The flag is the call's return value; the number read goes to ignored and plays no part.
    d.as_written = getIntAttribute(attributes, L"useMetabolicIsotope", &ignored);

    CXmlNodeList sites = mod.selectNodes(L"./site");
    const int m = sites.length();
    for (int k = 0; k < m; ++k) {
      CXmlElement site = sites.item(k).asElement();
      if (site.empty()) continue;
      CXmlAttributeMap site_attributes = site.attributes();
      ModificationSiteDetails s;
      getCharAttribute(site_attributes, L"aa", &s.residue);
      getCharAttribute(site_attributes, L"term", &s.terminus);
      s.formula = attribute(site_attributes, L"formula", &s.has_formula);
      s.ref = attribute(site_attributes, L"ref", &present);
      // A site with only a ref keeps weighed false and zero deltas: the reference is stored as
      // text and not followed here.
      if (s.has_formula) {
        std::string why;
        s.weighed = weigh_loaded(s.formula, masses, &s.mono, &s.average, &why);
      }
      d.sites.push_back(s);
    }
    all.push_back(std::move(d));
  }
  return all;
}

std::vector<ModificationDetails> modification_details(const ptx::Chemistry& chemistry) {
  // Has to be in scope before the call below, which takes the configuration and the element table
  // from st().
  const ptx::ChemistryReading reading(chemistry);
  return modification_details();
}
