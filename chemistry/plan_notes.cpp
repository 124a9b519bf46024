// The refusals and notes of a plan: where applying a selection does something other than what
// was plainly asked for. Each is read from what the build recorded (the modifications applied,
// the formula changes, the variants and terminal masses, the gate) and from the configuration's
// document (the ids, the residue letters it defines); nothing is worked out again.
//
// The messages name the selection's fields as pxchem's options do (--fixed, --variable, --mode,
// --program): pxchem prints them as they are.
#include "chemistry/plan_notes.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "chemconfig/config_document.h"
#include "chemistry/near_name.h"
#include "common/text_conversion.h"
#include "formula/formula.h"
#include "peptide/peptide.h"

namespace ptx {

namespace {

constexpr const char* kModes[] = {"identity", "variable", "homology"};

constexpr char kSilacCarries[] =
    " (only the residues of a DEQType=\"SILAC\" definition carry a fixed change into their "
    "variants)";

std::string quoted(const std::string& text) { return "'" + printable_text(text) + "'"; }

std::string letter_text(char c) { return printable_text(std::string(1, c)); }

// "A", "A and B", "A, B and C".
std::string listed(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

// "'A'", "'A' and 'B'", "'A', 'B' and 'C'".
std::string joined(const std::vector<std::string>& names) {
  std::vector<std::string> items;
  for (const std::string& name : names) items.push_back(quoted(name));
  return listed(items);
}

// " both" for two, " all" for more.
const char* both_or_all(size_t n) { return n == 2 ? " both" : " all"; }

// The names in first-seen order, each once.
std::vector<std::string> distinct(const std::vector<std::string>& names) {
  std::vector<std::string> seen;
  for (const std::string& name : names) {
    if (std::find(seen.begin(), seen.end(), name) == seen.end()) seen.push_back(name);
  }
  return seen;
}

size_t occurrences(const std::vector<std::string>& names, const std::string& name) {
  return static_cast<size_t>(std::count(names.begin(), names.end(), name));
}

std::string times(size_t n) { return n == 2 ? "twice" : std::to_string(n) + " times"; }

std::string lower_case(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

Diagnostic finding(Severity severity, const char* code, std::string message, Place place) {
  Diagnostic d;
  d.severity = severity;
  d.code = code;
  d.place = std::move(place);
  d.message = std::move(message);
  d.every_selection = false;
  return d;
}

// The place of a name of the selection: "--fixed" or "--variable" and its place in the list.
Place selection_place(bool variable, int position, const std::string& name) {
  Place place;
  place.section = "selection";
  place.attribute = variable ? "variable" : "fixed";
  place.index = position;
  place.id = name;
  place.text = (variable ? "variable modification " : "fixed modification ") + quoted(name);
  return place;
}

Place residue_place(char residue) {
  Place place;
  place.section = "selection";
  place.id = std::string(1, residue);
  place.text = "residue " + letter_text(residue);
  return place;
}

const FixedResidue* fixed_residue(const Plan& plan, char residue) {
  for (const FixedResidue& r : plan.fixed_residues) {
    if (r.residue == residue) return &r;
  }
  return nullptr;
}

// A change of a residue a peptide uses (not of a terminal group, not of a site without a
// residue letter): one of the residues the plan names as fixed.
bool residue_change(const Plan& plan, const FormulaChange& change) {
  return change.terminus == '\0' && fixed_residue(plan, change.residue) != nullptr;
}

// "<dir>/pxconfig.xml" as a message names the file: '\' written as '/', no separator doubled.
std::string configuration_file(const std::string& name) {
  std::string dir = name.empty() ? "." : name;
  for (char& c : dir) {
    if (c == '\\') c = '/';
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir + (dir == "/" ? "" : "/") + "pxconfig.xml";
}

// ---- Refusals ----------------------------------------------------------------------------------

// Every id of the modifications section, in document order.
std::vector<std::string> modification_ids(const ConfigurationData& configuration) {
  std::vector<std::string> ids;
  if (configuration.modifications.empty()) return ids;
  const CXmlNodeList mods = configuration.modifications.selectNodes(L"mod");
  for (int i = 0; i < mods.length(); ++i) {
    const CXmlElement mod = mods.item(i).asElement();
    std::wstring id;
    if (!mod.empty() && getStringAttribute(mod.attributes(), L"id", &id)) {
      ids.push_back(narrow_name(id.c_str()));
    }
  }
  return ids;
}

// A name is looked up literally among the ids, as the setup looks it up, whether or not the gate
// lets it take part: a name no definition has cannot mean what was asked. Without a
// modifications section the setup looks no name up at all.
void name_refusals(const ConfigurationData& configuration, const Plan& plan,
                   std::vector<Diagnostic>* out) {
  const std::string file = configuration_file(configuration.name);
  std::vector<std::string> ids;
  bool ids_read = false;
  for (const bool variable : {false, true}) {
    const std::vector<std::string>& names =
        variable ? plan.selection.variable : plan.selection.fixed;
    const char* option = variable ? "--variable" : "--fixed";
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string& name = names[i];
      if (!configuration.modifications.empty() && name.find('\0') == std::string::npos &&
          !configuration.modification_index.find(widen_name(name.c_str()).c_str()).empty()) {
        continue;
      }
      std::string message = "no modification " + quoted(name) + " in " + file;
      if (configuration.modifications.empty()) {
        message += std::string(": the file has no modifications section (") + option +
                   " names a definition there)";
      } else {
        if (!ids_read) {
          ids = modification_ids(configuration);
          ids_read = true;
        }
        const std::string near = near_name(name, ids);
        if (!near.empty()) message += "; did you mean " + quoted(near) + "?";
        message += " (pxchem mods lists them)";
      }
      out->push_back(finding(Severity::kRefusal, code::kNoSuchModification, std::move(message),
                             selection_place(variable, static_cast<int>(i), name)));
    }
  }
}

// A variable name while the gate keeps variable modifications out: the setup leaves it out
// without a word.
void gate_refusals(const Plan& plan, std::vector<Diagnostic>* out) {
  if (plan.variable_take_part) return;
  const std::string why =
      !plan.selection.program
          ? "variable modifications take part only with --mode variable, --mode homology, or "
            "--program (a program other than qxprobe)"
          : "for --program " + printable_text(*plan.selection.program) +
                ", variable modifications take part in any mode but identity (give --mode "
                "variable or --mode homology)";
  for (size_t i = 0; i < plan.selection.variable.size(); ++i) {
    const std::string& name = plan.selection.variable[i];
    out->push_back(finding(Severity::kRefusal, code::kVariableKeptOut,
                           "--variable " + quoted(name) + " would be left out: " + why,
                           selection_place(true, static_cast<int>(i), name)));
  }
}

// ---- Fixed modifications --------------------------------------------------------------------------

// What each fixed modification's sites did: a term the setup does not apply, a terminal site
// whose residue the setup does not look at, and none of its sites doing anything.
void fixed_site_notes(const Plan& plan, std::vector<Diagnostic>* out) {
  for (size_t a = 0; a < plan.applied.size(); ++a) {
    const Application& applied = plan.applied[a];
    if (applied.variable || applied.labelling || applied.sites == 0) continue;
    const std::string name = quoted(applied.modification);
    const Place place = selection_place(false, applied.position, applied.modification);
    int effects = applied.cysteine_names;
    bool warned_terminal = false;
    for (const FormulaChange& change : plan.changes) {
      if (change.application != static_cast<int>(a)) continue;
      if (change.terminus == '\0') {
        if (residue_change(plan, change)) ++effects;
        continue;
      }
      if (change.terminus != 'n' && change.terminus != 'c') {
        out->push_back(finding(Severity::kWarning, code::kFixedSiteNoTerminus,
                               "fixed modification " + name + ": site " +
                                   std::to_string(change.site + 1) + " has term " +
                                   quoted(letter_text(change.terminus)) +
                                   ", which a fixed modification does not apply (only 'n' and "
                                   "'c')",
                               place));
        continue;
      }
      ++effects;
      const char r = change.named_residue;
      if (r != '\0' && r != '*' && !warned_terminal) {
        warned_terminal = true;
        const bool n = change.terminus == 'n';
        out->push_back(finding(
            Severity::kWarning, code::kTerminalSiteNamesResidue,
            "fixed modification " + name + " changes every peptide's " + (n ? "N" : "C") +
                "-terminal group: its terminal site names " + letter_text(r) +
                ", but a fixed terminal site does not look at its residue (peptides that do "
                "not " + (n ? "start" : "end") + " with " + letter_text(r) + " change too)",
            place));
      }
    }
    if (effects == 0) {
      out->push_back(finding(Severity::kWarning, code::kFixedNoSiteApplies,
                             "fixed modification " + name +
                                 " changes nothing: none of its sites applies as a fixed "
                                 "modification",
                             place));
    }
  }
}

// Fixed modifications that meet on one place: formulas adding up on a residue, the cysteine
// named by one of several, a terminal group replaced by the last.
void fixed_stack_notes(const Plan& plan, std::vector<Diagnostic>* out) {
  std::map<char, std::vector<std::string>> residues;
  std::vector<std::string> n_term, c_term, cysteine;
  for (const FormulaChange& change : plan.changes) {
    if (residue_change(plan, change)) residues[change.residue].push_back(change.modification);
    if (change.terminus == 'n') n_term.push_back(change.modification);
    if (change.terminus == 'c') c_term.push_back(change.modification);
  }
  for (const Application& applied : plan.applied) {
    for (int i = 0; !applied.variable && i < applied.cysteine_names; ++i) {
      cysteine.push_back(applied.modification);
    }
  }
  const std::vector<std::string> cysteine_names = distinct(cysteine);

  for (const auto& [residue, names] : residues) {
    if (names.size() < 2) continue;
    const std::vector<std::string> who = distinct(names);
    const std::string r = letter_text(residue);
    std::string text;
    if (who.size() == 1) {
      const size_t named = occurrences(plan.selection.fixed, who[0]);
      text = "fixed modification " + quoted(who[0]) + " changes " + r + " " +
             times(names.size()) + " (" +
             (named > 1 ? "it is named " + times(named) : "several of its sites name " + r) +
             "): its formula is added to " + r + " each time";
    } else {
      text = "fixed modifications " + joined(who) + both_or_all(who.size()) + " change " + r +
             ": their formulas add up on " + r;
    }
    if (residue == 'C' && cysteine_names.size() > 1) {
      text += ", and the cysteine modification is named " + quoted(cysteine.back()) + " only";
    }
    out->push_back(
        finding(Severity::kWarning, code::kStackedFixed, std::move(text), residue_place(residue)));
  }
  // The cysteine named by several where C itself is not changed twice (a cyclic one names it
  // without changing C).
  const auto c = residues.find('C');
  if ((c == residues.end() || c->second.size() < 2) && cysteine_names.size() > 1) {
    out->push_back(finding(Severity::kWarning, code::kCysteineNamedTwice,
                           "fixed modifications " + joined(cysteine_names) +
                               " each name the cysteine modification: it is named " +
                               quoted(cysteine.back()) + " only",
                           residue_place('C')));
  }
  for (const bool n : {true, false}) {
    const std::vector<std::string>& names = n ? n_term : c_term;
    const std::vector<std::string> who = distinct(names);
    if (who.size() < 2) continue;
    Place place;
    place.section = "selection";
    place.text = n ? "the N-terminal group" : "the C-terminal group";
    out->push_back(finding(Severity::kWarning, code::kTerminalSetTwice,
                           "fixed modifications " + joined(who) + both_or_all(who.size()) +
                               " change the " + (n ? "N" : "C") + "-terminal group: only the " +
                               "last, " + quoted(names.back()) + ", counts",
                           place));
  }
}

// A fixed modification that changes several residues: every site of a fixed modification
// applies, so Oxidation changes W, H and M. Where the configuration defines the site-specific
// forms ("Oxidation (M)", as search engines name them), the note names them.
void fixed_residues_notes(const ConfigurationData& configuration, const Plan& plan,
                          std::vector<Diagnostic>* out) {
  for (size_t a = 0; a < plan.applied.size(); ++a) {
    const Application& applied = plan.applied[a];
    if (applied.variable || applied.labelling) continue;
    std::vector<char> residues;
    for (const FormulaChange& change : plan.changes) {
      if (change.application != static_cast<int>(a) || !residue_change(plan, change)) continue;
      if (std::find(residues.begin(), residues.end(), change.residue) == residues.end()) {
        residues.push_back(change.residue);
      }
    }
    if (residues.size() < 2) continue;
    std::vector<std::string> letters, forms;
    for (const char r : residues) {
      letters.push_back(letter_text(r));
      const std::string form = applied.modification + " (" + std::string(1, r) + ")";
      if (!configuration.modifications.empty() && form.find('\0') == std::string::npos &&
          !configuration.modification_index.find(widen_name(form.c_str()).c_str()).empty()) {
        forms.push_back(quoted(form));
      }
    }
    std::string text = "fixed modification " + quoted(applied.modification) + " changes " +
                       listed(letters) + " (a fixed modification applies every site it has)";
    if (!forms.empty()) {
      text += "; for one residue alone, select ";
      for (size_t i = 0; i < forms.size(); ++i) {
        if (i > 0) text += i + 1 == forms.size() ? " or " : ", ";
        text += forms[i];
      }
    }
    out->push_back(finding(Severity::kWarning, code::kFixedSeveralResidues, std::move(text),
                           selection_place(false, applied.position, applied.modification)));
  }
}

// ---- Variable modifications ----------------------------------------------------------------------

// The letters the configuration itself defines as residues.
std::vector<char> configured_letters(const ConfigurationData& configuration) {
  std::vector<char> letters;
  if (configuration.amino_acids.empty()) return letters;
  const CXmlNodeList residues = configuration.amino_acids.getElementsByTagName(L"aa");
  for (int i = 0; i < residues.length(); ++i) {
    const CXmlElement aa = residues.item(i).asElement();
    char c = '\0';
    if (!aa.empty() && getCharAttribute(aa.attributes(), L"symbol", &c)) letters.push_back(c);
  }
  return letters;
}

// A variant without a letter: the lower-case letter of its residue's first form defined
// already, or a fifth form.
Diagnostic skipped_variant_note(const ConfigurationData& configuration, const Variant& variant,
                                const Place& place) {
  const std::string name = quoted(variant.modification);
  const std::string r = letter_text(variant.residue);
  if (variant.form >= 4) {
    return finding(Severity::kWarning, code::kVariantSkipped,
                   "variable modification " + name + " on " + r + " gets no letter: " + r +
                       " has four modified forms already",
                   place);
  }
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(variant.residue)));
  const std::vector<char> configured = configured_letters(configuration);
  const bool own = std::find(configured.begin(), configured.end(), lower) != configured.end();
  return finding(Severity::kWarning, code::kLetterHidesVariant,
                 "variable modification " + name + " on " + r + " gets no letter: " +
                     (own ? "the configuration defines " + quoted(letter_text(lower)) +
                                " as a residue of its own"
                          : quoted(letter_text(lower)) + " is taken already") +
                     ", so " + r + " has no modified form by it",
                 place);
}

// The first symbol of formula whose counts add up below 0, as "'S' (-1)"; empty for none.
std::string negative_symbol(const std::string& formula) {
  struct Sums {
    std::vector<std::pair<std::string, long>> of;
  } sums;
  formula_read_terms(
      formula.c_str(),
      [](const FormulaTerm& term, void* context) {
        auto& of = static_cast<Sums*>(context)->of;
        const std::string symbol(term.symbol, term.length);
        for (auto& entry : of) {
          if (entry.first == symbol) {
            entry.second += term.count;
            return;
          }
        }
        of.emplace_back(symbol, term.count);
      },
      &sums);
  for (const auto& [symbol, count] : sums.of) {
    if (count < 0) return quoted(symbol) + " (" + std::to_string(count) + ")";
  }
  return std::string();
}

// What each variable modification's sites did: a form without a letter, a form that loses the
// residue's fixed changes, and none of its sites doing anything.
void variable_site_notes(const ConfigurationData& configuration, const Plan& plan,
                         std::vector<Diagnostic>* out) {
  for (size_t a = 0; a < plan.applied.size(); ++a) {
    const Application& applied = plan.applied[a];
    if (!applied.variable) continue;
    const std::string name = quoted(applied.modification);
    const Place place = selection_place(true, applied.position, applied.modification);
    if (applied.sites == 0) {
      // A definition without a site changes nothing either way; a labelling one may look as
      // if it labelled.
      if (applied.labelling) {
        out->push_back(finding(Severity::kWarning, code::kChangesNothing,
                               "variable modification " + name +
                                   " is a labelling definition without a site: only as a fixed "
                                   "modification does it label, as a variable one it changes "
                                   "nothing",
                               place));
      }
      continue;
    }
    size_t effects = 0;
    for (const TerminalMass& terminal : plan.terminal_masses) {
      if (terminal.application == static_cast<int>(a)) ++effects;
    }
    for (const Variant& variant : plan.variants) {
      if (variant.application != static_cast<int>(a)) continue;
      ++effects;
      if (variant.letter == '\0') out->push_back(skipped_variant_note(configuration, variant, place));
      // The setup makes the form as it is; a peptide that uses it is refused.
      const std::string negative = negative_symbol(variant.formula);
      if (!negative.empty()) {
        const std::string r = letter_text(variant.residue);
        out->push_back(finding(
            Severity::kWarning, code::kVariantNegativeCount,
            "variable modification " + name + " makes " +
                (variant.letter != '\0' ? quoted(letter_text(variant.letter))
                                        : "a form of " + r) +
                " from " + r + " with a negative count of " + negative + " (formula " +
                quoted(variant.formula) + "): a sequence that uses it is refused",
            place));
      }
      const FixedResidue* fixed = fixed_residue(plan, variant.residue);
      if (fixed != nullptr && !variant.fixed_reaches) {
        const std::string r = letter_text(variant.residue);
        out->push_back(finding(
            Severity::kWarning, code::kFixedLostOnVariant,
            "variable modification " + name + " makes " +
                (variant.letter != '\0' ? quoted(letter_text(variant.letter))
                                        : "its form of " + r) +
                " from " + r + " as configured, without fixed modification" +
                (fixed->modifications.size() > 1 ? "s " : " ") + joined(fixed->modifications) +
                kSilacCarries,
            place));
      }
    }
    if (effects == 0) {
      out->push_back(finding(Severity::kWarning, code::kChangesNothing,
                             "variable modification " + name +
                                 " changes nothing: none of its sites names a residue, or any "
                                 "residue at a terminus",
                             place));
    }
  }
}

// Forms that took one rank letter ('b', 'j', 'z' go to the next form of any residue): the last
// one keeps it.
void rank_letter_notes(const Plan& plan, std::vector<Diagnostic>* out) {
  std::map<char, std::vector<const Variant*>> owners;
  for (const Variant& variant : plan.variants) {
    if (variant.letter == 'b' || variant.letter == 'j' || variant.letter == 'z') {
      owners[variant.letter].push_back(&variant);
    }
  }
  for (const auto& [letter, variants] : owners) {
    if (variants.size() < 2) continue;
    std::vector<std::string> forms;
    for (const Variant* v : variants) {
      forms.push_back(letter_text(v->residue) + " with " + quoted(v->modification));
    }
    const std::string l = quoted(letter_text(letter));
    Place place;
    place.section = "selection";
    place.id = std::string(1, letter);
    place.text = "letter " + l;
    out->push_back(finding(
        Severity::kWarning, code::kRankLetter,
        "the modified forms " + listed(forms) + " compete for the rank letter " + l +
            " (it goes to the next form of any residue, the later replacing the earlier): " + l +
            " is " + forms.back() + "; " +
            listed(std::vector<std::string>(forms.begin(), forms.end() - 1)) +
            (forms.size() > 2 ? " have" : " has") + " no letter",
        place));
  }
}

// Several sites setting one variable terminal mass: the last one counts.
void variable_terminal_notes(const Plan& plan, std::vector<Diagnostic>* out) {
  for (const char terminus : {'n', 'c'}) {
    std::vector<std::string> names;
    for (const TerminalMass& terminal : plan.terminal_masses) {
      if (terminal.terminus == terminus) names.push_back(terminal.modification);
    }
    if (names.size() < 2) continue;
    const std::vector<std::string> who = distinct(names);
    const std::string mass =
        std::string(" the variable ") + (terminus == 'n' ? "N" : "C") + "-terminal mass";
    Place place;
    place.section = "selection";
    place.text = "the variable " + std::string(terminus == 'n' ? "N" : "C") + "-terminal mass";
    if (who.size() > 1) {
      out->push_back(finding(Severity::kWarning, code::kTerminalSetTwice,
                             "variable modifications " + joined(who) + both_or_all(who.size()) +
                                 " set" + mass + ": only the last, " + quoted(names.back()) +
                                 ", counts",
                             place));
    } else if (occurrences(plan.selection.variable, who[0]) < names.size()) {
      out->push_back(finding(Severity::kWarning, code::kTerminalSetTwice,
                             "variable modification " + quoted(who[0]) + " sets" + mass +
                                 " with several sites: only the last one counts",
                             place));
    }
  }
}

void variable_notes(const ConfigurationData& configuration, const Plan& plan,
                    std::vector<Diagnostic>* out) {
  if (!plan.variable_take_part) return;
  const std::vector<std::string>& names = plan.selection.variable;
  for (const std::string& name : distinct(names)) {
    const size_t named = occurrences(names, name);
    if (named < 2) continue;
    const auto first = std::find(names.begin(), names.end(), name);
    out->push_back(finding(Severity::kWarning, code::kNameGivenTwice,
                           "variable modification " + quoted(name) + " is named " +
                               times(named) +
                               ": each naming makes its own forms of its residues, under "
                               "further letters",
                           selection_place(true, static_cast<int>(first - names.begin()), name)));
  }
  variable_site_notes(configuration, plan, out);
  rank_letter_notes(plan, out);
  variable_terminal_notes(plan, out);
}

// A mode that is none of the known ones, in any case: the gate takes it as one more mode.
void mode_notes(const Plan& plan, std::vector<Diagnostic>* out) {
  const std::string& mode = plan.selection.mode;
  for (const char* known : kModes) {
    if (lower_case(mode) == known) return;
  }
  Place place;
  place.section = "selection";
  place.attribute = "mode";
  place.id = mode;
  place.text = "--mode " + quoted(mode);
  out->push_back(finding(Severity::kWarning, code::kModeUnknown,
                         "--mode " + quoted(mode) + " is none of the modes the library knows (" +
                             listed(std::vector<std::string>(std::begin(kModes), std::end(kModes))) +
                             "): it is passed on, and the gate takes it as any other mode "
                             "(variable modifications " +
                             (plan.variable_take_part ? "take part" : "are left out") + ")",
                         place));
}

}  // namespace

const std::vector<std::string>& search_modes() {
  static const std::vector<std::string> modes(std::begin(kModes), std::end(kModes));
  return modes;
}

std::vector<Diagnostic> selection_refusals(const Selection& selection) {
  std::vector<Diagnostic> refusals;
  // The setup compares modes exactly: one in another case is taken as some other mode.
  for (const char* known : kModes) {
    if (selection.mode != known && lower_case(selection.mode) == known) {
      Place place;
      place.section = "selection";
      place.attribute = "mode";
      place.id = selection.mode;
      place.text = "--mode " + quoted(selection.mode);
      refusals.push_back(finding(Severity::kRefusal, code::kModeCase,
                                 "--mode " + quoted(selection.mode) +
                                     " is not a mode the library knows (modes are compared "
                                     "exactly); did you mean " + quoted(known) + "?",
                                 place));
    }
  }
  return refusals;
}

void add_plan_notes(const ConfigurationData& configuration, Plan* plan) {
  std::vector<Diagnostic> notes = selection_refusals(plan->selection);
  name_refusals(configuration, *plan, &notes);
  gate_refusals(*plan, &notes);
  mode_notes(*plan, &notes);
  fixed_site_notes(*plan, &notes);
  fixed_residues_notes(configuration, *plan, &notes);
  fixed_stack_notes(*plan, &notes);
  variable_notes(configuration, *plan, &notes);
  for (Diagnostic& d : notes) plan->findings.push_back(std::move(d));
}

}  // namespace ptx

std::vector<ptx::Diagnostic> peptide_notes(const ptx::Plan& plan, const Peptide& peptide) {
  std::vector<ptx::Diagnostic> notes;
  for (const auto& [position, formula] : peptide.bracket_formulas) {
    // 0 is the N-terminus, residues.size() + 1 the C-terminus.
    if (position == 0 || position > peptide.residues.size()) continue;
    const char residue = peptide.residues[position - 1];
    const ptx::FixedResidue* fixed = ptx::fixed_residue(plan, residue);
    if (fixed == nullptr || fixed->kept_by_forms) continue;
    const std::string r = ptx::letter_text(residue);
    ptx::Place place;
    place.section = "sequence";
    place.index = static_cast<int>(position - 1);
    place.id = std::string(1, residue);
    place.text = "residue " + std::to_string(position);
    notes.push_back(ptx::finding(
        ptx::Severity::kWarning, ptx::code::kBracketLosesFixed,
        "the named bracket on " + r + " at residue " + std::to_string(position) + " weighs " + r +
            " as configured, without fixed modification" +
            (fixed->modifications.size() > 1 ? "s " : " ") + ptx::joined(fixed->modifications) +
            ptx::kSilacCarries,
        place));
  }
  return notes;
}
