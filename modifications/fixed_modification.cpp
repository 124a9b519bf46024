// Fixed modifications: residues, terminal groups and the cysteine name take on a modification;
// metabolic labelling exchanges an element with its isotope, SILAC labelling marks residues.
#include <cstring>
#include <optional>
#include <string>

#include "chemconfig/config_document.h"
#include "chemconfig/known_attributes.h"
#include "chemistry/plan_recorder.h"
#include "chemistry/state.h"
#include "common/fatal_error.h"
#include "common/settings.h"
#include "common/text_conversion.h"
#include "formula/formula.h"
#include "modifications/labelling.h"
#include "modifications/modification_messages.h"
#include "modifications/modification_setup.h"
#include "modifications/modifications.h"
#include "modifications/site_reader.h"
#include "residues/amino_acids.h"
#include "residues/definitions.h"
#include "residues/residue_letters.h"

using chemistry_state::st;

namespace {

// Whether the definition is cyclic: its type is exactly "cyclic". A definition without type
// cannot be read as fixed: a document error.
bool is_cyclic(const wchar_t* name, const CXmlElement& definition) {
  std::optional<std::wstring> type = definition.getAttribute(known_attribute::kType);
  if (!type) {
    throw ConfigDocumentError(
        E_FAIL, "the modification '" + narrow_name(name) + "' has no type attribute");
  }
  return *type == L"cyclic";
}

// The residue a fixed terminal site's aa names, as written ('\0' when absent): the setup does not
// look at it, the plan keeps it.
char named_residue(const ModificationSite& site) {
  char c = '\0';
  getCharAttribute(site.element.attributes(), known_attribute::kResidue, &c);
  return c;
}

// One site of a fixed modification: a terminal group, the cysteine name, or a residue. A
// cyclic modification only names the cysteine modification. application: the site's
// modification in the plan, when a value build records one.
void apply_fixed_site(const std::string& narrow, const CSiteReader& reader,
                      const ModificationSite& site, bool cyclic, int application) {
  ptx::PlanRecorder* recorder = ptx::plan_recorder();
  ptx::FormulaChange change;
  if (recorder != nullptr) {
    change.modification = narrow;
    change.application = application;
    change.site = site.index;
  }
  if (site.term != '\0') {
    if (cyclic) return;
    if (recorder != nullptr) change.named_residue = named_residue(site);
    if (site.term == 'n' || site.term == 'c') {
      const bool n = site.term == 'n';
      const char* added = reader.labelled(site);
      if (recorder != nullptr) {
        change.terminus = site.term;
        change.residue = site.aa;
        change.before = n ? get_n_term_formula() : get_c_term_formula();
        change.added = added != nullptr ? added : "";
      }
      if (n) {
        put_n_term(narrow.c_str(), combine_formulas("H", added));
      } else {
        put_c_term(narrow.c_str(), combine_formulas("O H", added));
      }
      if (recorder != nullptr) {
        change.after = n ? get_n_term_formula() : get_c_term_formula();
        recorder->plan.changes.push_back(change);
      }
    } else if (recorder != nullptr) {
      change.terminus = site.term;
      change.residue = site.aa;
      recorder->plan.changes.push_back(change);  // a terminus the setup does not apply
    }
    return;
  }
  if (site.aa == 'C') {
    // The setting holds the newest copy; the ones it held before stay reachable.
    char* cys_name = checked_strdup(narrow.c_str(), "InitializeModifications");
    keep_replaced_text(cys_name);
    put_cys_mod(cys_name);
    if (recorder != nullptr) ++recorder->plan.applied[static_cast<size_t>(application)].cysteine_names;
  }
  if (cyclic) return;
  const char* added = reader.labelled(site);
  const AminoAcid* record =
      st().aaTable != nullptr ? &st().aaTable[residue_index(site.aa)] : nullptr;
  if (recorder != nullptr) {
    change.residue = site.aa;
    change.before = record != nullptr && record->formula != nullptr ? record->formula : "";
    change.added = added != nullptr ? added : "";
  }
  DefineAminoAcidSymbol(site.aa, site.element, added);
  if (recorder != nullptr) {
    change.after = record != nullptr && record->formula != nullptr ? record->formula : "";
    recorder->plan.changes.push_back(change);
  }
}

}  // namespace

int ApplyFixedModification(const wchar_t* name, const CXmlElement& given) {
  CXmlElement definition = given;
  if (definition.empty()) {
    definition = SelectModification(name);
    if (definition.empty()) ReportUndefinedModification(name);
  }
  CXmlAttributeMap attributes = definition.attributes();
  ptx::PlanRecorder* recorder = ptx::plan_recorder();
  const int application =
      recorder != nullptr ? recorder->begin_application(narrow_name(name), false) : -1;
  auto recorded = [&]() -> ptx::Application& {
    return recorder->plan.applied[static_cast<size_t>(application)];
  };

  std::wstring deq_type;
  if (getStringAttribute(attributes, known_attribute::kDeqType, &deq_type) &&
      deq_type == L"SILAC") {
    st().silacLabelling = true;
    ReadSiteResidues(definition);
    if (recorder != nullptr) {
      recorder->plan.silac = true;
      recorder->plan.silac_residues = st().siteResidues;
      recorded().silac = true;
    }
  }
  const bool cyclic = is_cyclic(name, definition);
  if (recorder != nullptr) recorded().cyclic = cyclic;
  if (!cyclic && HasIsotopeAttribute(definition)) {
    if (recorder != nullptr) recorded().labelling = true;
    ApplyLabelling(name, attributes);  // the sites of a labelling are not read
    return 0;
  }

  CSiteReader reader(name, definition, false);
  const std::string narrow = narrow_name(name);
  const int n = reader.count();
  if (recorder != nullptr) recorded().sites = n;
  for (int i = 0; i < n; ++i) {
    apply_fixed_site(narrow, reader, reader.read(i), cyclic, application);
  }
  return 0;
}
