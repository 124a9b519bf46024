// The one reading of a modification's sites: residue letter, terminus, reference, formula and
// pK attributes.
#include "modifications/site_reader.h"

#include <cstdint>
#include <string>

#include "chemconfig/config_document.h"
#include "chemconfig/known_attributes.h"
#include "chemistry/state.h"
#include "common/fatal_error.h"
#include "modifications/labelling.h"
#include "modifications/modification_messages.h"
#include "modifications/modification_setup.h"
#include "modifications/modifications.h"
#include "residues/amino_acids.h"
#include "residues/residue_letters.h"

using chemistry_state::st;

namespace {

// An absent attribute gives nullopt, while one that is present but empty gives empty text, which
// read_formula still counts as a given formula.
std::optional<std::string> formula_attribute(const CXmlAttributeMap& attributes) {
  std::wstring text;
  if (!getStringAttribute(attributes, known_attribute::kFormula, &text)) return std::nullopt;
  return narrow_text(text);
}

// The index stays zero-based and the value unescaped; reject adds the one and escapes when it
// builds the message.
SiteProblem problem_at(SiteFault fault, int index, std::string value = std::string()) {
  SiteProblem problem;
  problem.fault = fault;
  problem.index = index;
  problem.value = std::move(value);
  return problem;
}

}  // namespace

CSiteReader::CSiteReader(const wchar_t* name, const CXmlElement& definition, bool variable)
    : name_(name), variable_(variable) {
  CXmlAttributeMap attributes = definition.attributes();
  // carried_ can change as sites are read, so has_own_formula_ records separately whether the
  // definition itself gave the formula. When it did, a site's own formula is not consulted unless
  // the site has a reference.
  carried_ = formula_attribute(attributes);
  has_own_formula_ = carried_.has_value();
  int ignored = 0;
  // What counts is whether the attribute can be read; its number is discarded, so 0 is not treated
  // as off.
  use_as_written_ = getIntAttribute(attributes, known_attribute::kUseMetabolicIsotope, &ignored);
  sites_ = definition.selectNodes(L"./site");
}

int CSiteReader::count() const { return sites_.length(); }

// Ends the process on the first problem. The letter is reported ahead of the other one, so a site
// with both a bad letter and an undefined reference is refused for its letter.
ModificationSite CSiteReader::read(int index) {
  ModificationSite site;
  SiteProblem letter;
  const SiteProblem problem = read(index, &site, &letter);
  if (!letter.ok()) reject(letter);
  if (!problem.ok()) reject(problem);
  return site;
}

// Returns these problems instead of ending the process. A letter problem does not stop the
// reading, but a reference problem returns at once with the formula and pK values unread. Sites
// should be read in ascending order, as read_formula hands formulas on from one to the next.
SiteProblem CSiteReader::read(int index, ModificationSite* site, SiteProblem* letter_problem) {
  *site = ModificationSite();
  *letter_problem = SiteProblem();
  site->index = index;
  site->element = sites_.item(index).asElement();
  if (site->element.empty()) {
    throw ConfigDocumentError(E_POINTER, "a site item is not an element");
  }
  const CXmlAttributeMap own = site->element.attributes();
  site->source = own;
  getCharAttribute(own, known_attribute::kTerm, &site->term);
  // A fixed terminal site's aa is not used, whatever it holds.
  if (variable_ || site->term == '\0') *letter_problem = read_letter(own, site);
  std::wstring ref;
  if (variable_ && getStringAttribute(own, known_attribute::kRef, &ref)) {
    const SiteProblem problem = follow_reference(ref, site);
    if (!problem.ok()) return problem;
  }
  if (variable_) {
    // source may now be the referenced site's. Clearing first keeps the term of the referring site
    // from surviving when the referenced one has none.
    site->term = '\0';
    getCharAttribute(site->source, known_attribute::kTerm, &site->term);
  }
  read_formula(site);
  const wchar_t* const pk_names[4] = {known_attribute::kPkCterm, known_attribute::kPkNterm,
                                      known_attribute::kPkAside, known_attribute::kPkBside};
  for (int k = 0; k < 4; ++k) {
    double value = 0.0;
    if (getDoubleAttribute(site->source, pk_names[k], &value)) site->pk[k] = value;
  }
  return *letter_problem;
}

// The residue letter must be 7-bit (residue_letter_of). An empty aa reads as NUL.
SiteProblem CSiteReader::read_letter(const CXmlAttributeMap& attributes,
                                     ModificationSite* site) const {
  std::wstring value;
  if (!getStringAttribute(attributes, known_attribute::kResidue, &value) || value.empty()) {
    return SiteProblem();
  }
  if (!residue_letter_of(value, &site->aa)) {
    return problem_at(SiteFault::kLetterNot7Bit, site->index, narrow_text(value));
  }
  return SiteProblem();
}

// The referenced definition stands for the site: its first site is the source of the site's
// attributes (aa excepted).
SiteProblem CSiteReader::follow_reference(const std::wstring& ref, ModificationSite* site) const {
  site->reference = SelectModification(ref.c_str());
  if (site->reference.empty()) {
    return problem_at(SiteFault::kReferenceUndefined, site->index, narrow_name(ref.c_str()));
  }
  const CXmlNodeList referenced = site->reference.selectNodes(L"./site");
  if (referenced.empty() || referenced.length() == 0) {
    return problem_at(SiteFault::kReferenceWithoutSite, site->index, narrow_name(ref.c_str()));
  }
  const CXmlElement first = referenced.item(0).asElement();
  if (first.empty()) throw ConfigDocumentError(E_POINTER, "a site item is not an element");
  // Only source changes: aa was read from the site's own attributes before this call. A ref on the
  // referenced site is not followed, so references cannot loop.
  site->source = first.attributes();
  return SiteProblem();
}

// Without a formula on the definition, unreferenced sites that give A, nothing and B get A, A and
// B. With one on the definition, they get that one instead.
void CSiteReader::read_formula(ModificationSite* site) {
  site->formula = carried_;
  bool given = has_own_formula_;
  if (!site->reference.empty()) {
    const std::optional<std::string> referenced = formula_attribute(site->reference.attributes());
    // For a reference, the referenced definition's formula decides in place of this one's. If it
    // has none, its first site's is taken, and if that is missing too, the carried_ formula set
    // above remains.
    given = referenced.has_value();
    if (given) site->formula = referenced;
  }
  if (given) return;
  const std::optional<std::string> own = formula_attribute(site->source);
  if (!own) return;
  site->formula = own;
  // Later sites without a formula take this one; a referenced definition's stays its own.
  if (site->reference.empty()) carried_ = own;
}

SiteProblem CSiteReader::labelling_problem(const ModificationSite& site) const {
  const char* formula = site.formula ? site.formula->c_str() : nullptr;
  if (names_label_isotope(formula, use_as_written_)) {
    return problem_at(SiteFault::kNamesLabelIsotope, site.index, site.formula.value_or(""));
  }
  // LabelFormula gives null for a null formula unless labelling rewrites it to "".
  if (formula == nullptr && (!st().metabolicLabelling || use_as_written_)) {
    return problem_at(SiteFault::kNoFormula, site.index);
  }
  return SiteProblem();
}

// The pointer leads into site.formula or to LabelFormula's shared buffer, so it is good only while
// site lives unchanged and until the next rewriting.
const char* CSiteReader::labelled(const ModificationSite& site) const {
  const SiteProblem problem = labelling_problem(site);
  if (!problem.ok()) reject(problem);
  return LabelFormula(site.formula ? site.formula->c_str() : nullptr, use_as_written_);
}

void CSiteReader::reject(const SiteProblem& problem) const {
  const std::string site = "site " + std::to_string(problem.index + 1);
  const std::string value = escape_for_message(problem.value.c_str());
  // The reject functions do not return, so their cases need no break. The throw below is reached
  // for kNone, or if the labelling check does not find the isotope in the value.
  switch (problem.fault) {
    case SiteFault::kLetterNot7Bit:
      reject_modification(name_, site + " names the residue '" + value +
                                     "', which is not a 7-bit character");
    case SiteFault::kReferenceUndefined:
      reject_modification(name_, site + " refers to the modification '" + value +
                                     "', which is not defined in pxconfig");
    case SiteFault::kReferenceWithoutSite:
      reject_modification(name_, site + " refers to the modification '" + value +
                                     "', which has no site");
    case SiteFault::kNoFormula:
      reject_site_without_formula(name_, problem.index);
    case SiteFault::kNamesLabelIsotope:
      // The labelling's own message, which names the labelling; it ends the process.
      labelled_site_formula(name_, problem.value.c_str(), use_as_written_);
      break;
    case SiteFault::kNone:
      break;
  }
  throw ConfigDocumentError(E_POINTER, "a site problem without its message");
}
