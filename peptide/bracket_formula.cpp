// Named brackets: the formula a definition gives a residue or a terminus, read by the site
// reader of the variable modification setup (DefineVariableModification), without defining
// anything.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "chemconfig/config_document.h"
#include "chemistry/state.h"
#include "formula/combine_text.h"
#include "formula/formula.h"
#include "modifications/modification_setup.h"
#include "modifications/modifications.h"
#include "modifications/site_reader.h"
#include "peptide/chemistry.h"
#include "residues/amino_acids.h"

using chemistry_state::st;

namespace {

// The length LabelFormula's result would have, so that a text it would refuse is refused here.
size_t labelled_length(const char* formula, bool use_as_written) {
  return labelled_text(formula, use_as_written).size();
}

std::string where_text(char residue, char terminus) {
  if (residue != '\0') return "residue '" + printable_text(&residue, 1) + "'";
  return terminus == 'n' ? "the N-terminus" : "the C-terminus";
}

// The definition a bracket names, or the refusal for a name the configuration lacks.
PeptideError find_definition(const std::string& narrow, size_t offset, CXmlElement* definition) {
  const std::string shown = printable_text(narrow);
  if (st().modificationsElement.empty()) {
    return refusal(PeptideStatus::kUnknownModification, offset,
                   "no modification '" + shown + "': the configuration defines none");
  }
  // A name holding a NUL byte matches no id.
  if (narrow.find('\0') == std::string::npos) {
    *definition = SelectModification(widen_name(narrow.c_str()).c_str());
  }
  if (definition->empty()) {
    return refusal(PeptideStatus::kUnknownModification, offset,
                   "no modification '" + shown + "' in the configuration");
  }
  return PeptideError();
}

// The site the variable setup would apply to residue (its first site on it) or to terminus
// (the last terminal one, as the variable terminal mass is overwritten). A ref the setup could
// not follow refuses the definition; a letter that is not 7-bit matches nothing (the walk, like
// the setup's for the residue's variant, stops at the site found).
//
// For a residue, the sites on it after the one found tell where it may stand: when every one
// has a term, n or ^ (the first residue) or c or $ (the last), it must stand at one of them.
// Those later sites are read for their term only; a fault of theirs is not the bracket's.
PeptideError find_site(CSiteReader* reader, const std::string& shown, char residue,
                       char terminus, const ResiduePlace& place, size_t offset,
                       ModificationSite* chosen, bool* found) {
  *found = false;
  const int n = reader->count();
  bool anywhere = false, at_first = false, at_last = false;
  for (int i = 0; i < n; ++i) {
    ModificationSite site;
    SiteProblem letter;
    const SiteProblem problem = reader->read(i, &site, &letter);
    if (*found && residue != '\0') {
      if (problem.fault == SiteFault::kNone && site.aa == residue) {
        anywhere = anywhere || !(site.term == 'n' || site.term == '^' || site.term == 'c' ||
                                 site.term == '$');
        at_first = at_first || site.term == 'n' || site.term == '^';
        at_last = at_last || site.term == 'c' || site.term == '$';
      }
      continue;
    }
    if (problem.fault == SiteFault::kReferenceUndefined ||
        problem.fault == SiteFault::kReferenceWithoutSite) {
      return refusal(PeptideStatus::kUnusableDefinition, offset,
                     "modification '" + shown + "': site " + std::to_string(i + 1) +
                         " refers to the modification '" + printable_text(problem.value) +
                         (problem.fault == SiteFault::kReferenceUndefined
                              ? "', which is not defined"
                              : "', which has no site"));
    }
    if (residue == '\0') {
      if (site.aa != '*') continue;
      const bool matches = terminus == 'c' ? (site.term == 'c' || site.term == '$')
                                           : (site.term == 'n' || site.term == '^');
      if (!matches) continue;
      *found = true;
      *chosen = site;
    } else if (site.aa == residue) {
      *found = true;
      *chosen = site;
      anywhere = !(site.term == 'n' || site.term == '^' || site.term == 'c' || site.term == '$');
      at_first = site.term == 'n' || site.term == '^';
      at_last = site.term == 'c' || site.term == '$';
    }
  }
  if (residue == '\0' || !*found || anywhere || (at_first && place.first) ||
      (at_last && place.last)) {
    return PeptideError();
  }
  const std::string r = "'" + printable_text(&residue, 1) + "'";
  std::string where;
  if (at_first) where = "the first residue (the N-terminus)";
  if (at_last) where += std::string(at_first ? " or " : "") + "the last residue (the C-terminus)";
  return refusal(PeptideStatus::kNotAtTerminus, offset,
                 "modification '" + shown + "' applies to " + r + " only as " + where +
                     ", and residue " + std::to_string(place.number) + " is not");
}

struct TermCounts {
  std::vector<std::pair<std::string, long>> sums;  // per symbol, in first-seen order
  bool out_of_range = false;
};

void add_term(const FormulaTerm& term, void* context) {
  TermCounts& counts = *static_cast<TermCounts*>(context);
  if (term.count_out_of_range) counts.out_of_range = true;
  const std::string symbol(term.symbol, term.length);
  for (auto& entry : counts.sums) {
    if (entry.first == symbol) {
      entry.second += term.count;
      return;
    }
  }
  counts.sums.emplace_back(symbol, term.count);
}

// Whether the counts of base and added, symbol by symbol, stay in the 32-bit range (a count
// written out of it included); otherwise the refusal at offset. Summing per symbol bounds every
// sum that combining and weighing the two take.
PeptideError counts_fit(const char* base, const char* added, const std::string& shown,
                        char residue, char terminus, size_t offset) {
  TermCounts counts;
  formula_read_terms(base, add_term, &counts);
  formula_read_terms(added, add_term, &counts);
  const char* bad = nullptr;
  for (const auto& [symbol, sum] : counts.sums) {
    if (sum > INT32_MAX || sum < INT32_MIN) {
      bad = symbol.c_str();
      break;
    }
  }
  if (!counts.out_of_range && bad == nullptr) return PeptideError();
  return refusal(PeptideStatus::kCountOutOfRange, offset,
                 "modification '" + shown + "' gives " + where_text(residue, terminus) +
                     (bad != nullptr ? " a count of '" + printable_text(bad) + "'"
                                     : std::string(" a count")) +
                     " outside the 32-bit range");
}

// Adds the labelled formula of site to *formula (set to the base first for the first name).
PeptideError add_site_formula(const CSiteReader& reader, const ModificationSite& site,
                              const std::string& shown, char residue, char terminus,
                              size_t offset, bool first, std::string* formula) {
  const SiteProblem problem = reader.labelling_problem(site);
  if (problem.fault == SiteFault::kNoFormula) {
    return refusal(PeptideStatus::kNoFormulaForSite, offset,
                   "modification '" + shown + "' gives no formula for " +
                       where_text(residue, terminus));
  }
  if (first) {
    if (residue != '\0') {
      PeptideError error = bracket_base_formula(residue, offset, formula);
      if (!error.ok()) return error;
    } else {
      *formula = terminus == 'n' ? "H" : "O H";
    }
  }
  // A formula naming the label isotope has no sound relabelling (the setup refuses it too).
  if (problem.fault == SiteFault::kNamesLabelIsotope) {
    return refusal(PeptideStatus::kNoFormulaForSite, offset,
                   "modification '" + shown + "': its formula for " +
                       where_text(residue, terminus) + " names '" + st().labelIsotope +
                       "', the label isotope, and cannot be labelled (it needs "
                       "useMetabolicIsotope to be used as written)");
  }
  const char* raw = site.formula ? site.formula->c_str() : nullptr;
  const size_t length = labelled_length(raw, reader.use_as_written());
  if (length >= static_cast<size_t>(kLabelledFormulaSize) ||
      formula->size() + length + 2 >= static_cast<size_t>(kFormulaResultSize)) {
    return refusal(PeptideStatus::kNoFormulaForSite, offset,
                   "modification '" + shown + "': its formula for " +
                       where_text(residue, terminus) + " is too long to apply");
  }
  // Combined aside from the library's result buffers: a built chemistry is read from several
  // threads at once.
  const std::string labelled = labelled_text(raw, reader.use_as_written());
  PeptideError range = counts_fit(formula->c_str(), labelled.c_str(), shown, residue, terminus,
                                  offset);
  if (!range.ok()) return range;
  const std::string combined = combine_formula_text(formula->c_str(), labelled.c_str());
  PeptideError error;
  if (!formula_weighable(combined.c_str(), offset, &error)) return error;
  *formula = combined;
  return PeptideError();
}

}  // namespace

PeptideError bracket_base_formula(char residue, size_t offset, std::string* formula) {
  const unsigned char letter = static_cast<unsigned char>(residue);
  if (letter < 128 && forms_keep_fixed_changes(residue)) {
    const char* current = st().aaTable != nullptr ? st().aaTable[letter].formula : nullptr;
    if (current != nullptr) {
      *formula = current;
      return PeptideError();
    }
  } else if (letter < 128 && !st().aminoAcidsElement.empty()) {
    const wchar_t wanted[2] = {static_cast<wchar_t>(letter), L'\0'};
    CXmlElement element = st().aminoAcidsElement.findChildByAttribute(L"aa", L"symbol", wanted);
    std::wstring text;
    if (!element.empty() && getStringAttribute(element.attributes(), L"formula", &text)) {
      *formula = narrow_text(text);
      return PeptideError();
    }
  }
  return refusal(PeptideStatus::kNoFormulaForSite, offset,
                 "the configuration has no formula of residue '" + printable_text(&residue, 1) +
                     "' for a modification to change");
}

PeptideError add_named_bracket(const char* name, size_t name_length, char residue, char terminus,
                               const ResiduePlace& place, size_t offset, bool first,
                               std::string* formula) {
  const std::string narrow(name, name_length);
  CXmlElement definition;
  PeptideError error = find_definition(narrow, offset, &definition);
  if (!error.ok()) return error;
  const std::string shown = printable_text(narrow);
  const std::wstring wide = widen_name(narrow.c_str());
  CSiteReader reader(wide.c_str(), definition, true);
  ModificationSite site;
  bool found = false;
  error = find_site(&reader, shown, residue, terminus, place, offset, &site, &found);
  if (!error.ok()) return error;
  if (!found) {
    return refusal(PeptideStatus::kNoFormulaForSite, offset,
                   "modification '" + shown + "' has no site for " + where_text(residue, terminus));
  }
  return add_site_formula(reader, site, shown, residue, terminus, offset, first, formula);
}
