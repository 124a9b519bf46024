// Refusals and warnings for a modification selection, worked out from the configuration
// document by the library's rules before the library applies the selection:
// - a fixed modification is applied site by site: a residue site adds the formula to the
//   residue (modifications on one residue add up), a terminal site ('n' or 'c') replaces that
//   terminal group whatever its aa names (the last one applied wins), a site on C names the
//   cysteine modification (the last one wins); a cyclic one changes no formula and only names
//   the cysteine; a labelling one (isotope) works on the element table, first, and once;
// - a variable modification makes a form of each residue site's residue from the configured
//   residue (the residue's current formula only for the residues of the SILAC definition
//   applied last), under the lower-case letter, then the rank letters 'b', 'j', 'z' (the
//   second, third and fourth form of any residue, so a later residue takes a letter from an
//   earlier one), and skips a site whose lower-case letter the table has already; a site on
//   any residue ("*") sets the variable terminal mass of its terminus (the last one wins).
#include "tools/selection_check.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "chemconfig/config_document.h"
#include "modifications/modifications.h"
#include "tools/config_checks.h"
#include "tools/config_walk.h"
#include "tools/error_text.h"

namespace pxchem {

namespace {

constexpr const char* kModes[] = {"identity", "variable", "homology"};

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

// The names in first-seen order, each once.
std::vector<std::string> distinct(const std::vector<std::string>& names) {
  std::vector<std::string> seen;
  for (const std::string& name : names) {
    if (std::find(seen.begin(), seen.end(), name) == seen.end()) seen.push_back(name);
  }
  return seen;
}

std::string lower_case(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Edits between a and b: letters added, dropped or changed, and two neighbours swapped.
size_t edit_distance(const std::string& a, const std::string& b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

std::string gate_refusal(const Selection& selection, const char* name) {
  const std::string what = "--variable " + quoted(name) + " would be left out: ";
  if (selection.program == nullptr) {
    return what +
           "variable modifications take part only with --mode variable, --mode homology, or "
           "--program (a program other than qxprobe)";
  }
  return what +
         "for --program qxprobe, variable modifications take part in any mode but identity "
         "(give --mode variable or --mode homology)";
}

// Whether the library lets variable modifications take part (compared exactly, as it does).
bool gate_open(const Selection& selection) {
  const std::string mode = selection.mode != nullptr ? selection.mode : "identity";
  if (selection.program == nullptr) return mode == "variable" || mode == "homology";
  if (std::strcmp(selection.program, "qxprobe") == 0) return mode != "identity";
  return true;
}

// A --mode that is a known mode in another case is a likely mistake: the library compares
// modes exactly and would take it as some other mode.
void check_mode(const Selection& selection) {
  if (selection.mode == nullptr) return;
  const std::string mode = selection.mode;
  for (const char* known : kModes) {
    if (mode != known && lower_case(mode) == known) {
      throw InputError("--mode " + quoted(mode) +
                       " is not a mode the library knows (modes are compared exactly); did "
                       "you mean " + quoted(known) + "?");
    }
  }
}

struct Site {
  char aa = '\0';
  char term = '\0';
  std::optional<std::string> ref;
};

struct Definition {
  std::string name;  // as selected
  bool labelling = false;
  bool cyclic = false;
  bool silac = false;
  std::vector<Site> sites;
};

char char_attribute(const CXmlElement& element, const wchar_t* name) {
  char c = '\0';
  getCharAttribute(element.attributes(), name, &c);
  return c;
}

std::optional<std::string> text_attribute(const CXmlElement& element, const wchar_t* name) {
  std::wstring value;
  if (!getStringAttribute(element.attributes(), name, &value)) return std::nullopt;
  return narrow_name(value.c_str());
}

// The configuration as the selection checks read it.
class ConfigurationView {
 public:
  explicit ConfigurationView(const CXmlDocument& document) {
    modifications_ =
        document.getElementsByTagName(L"modifications").item(0).asElement();
    residues_ = document.getElementsByTagName(L"aminoAcids").item(0).asElement();
    if (!modifications_.empty()) index_ = CXmlChildIndex(modifications_, L"mod", L"id");
  }

  bool has_modifications() const { return !modifications_.empty(); }

  // The definition the library selects for name: the first mod whose id is exactly name.
  CXmlElement find(const std::string& name) const {
    if (modifications_.empty()) return CXmlElement();
    return index_.find(widen_name(name.c_str()).c_str());
  }

  std::vector<std::string> ids() const {
    std::vector<std::string> ids;
    if (modifications_.empty()) return ids;
    for (const CXmlElement& mod : elements_of(modifications_.selectNodes(L"mod"))) {
      if (std::optional<std::string> id = text_attribute(mod, L"id")) ids.push_back(*id);
    }
    return ids;
  }

  // The letters whose records the table build defines: every aa symbol of the section, 'o'
  // only where the CNBr residue applies.
  std::set<char> residue_letters(bool cnbr) const {
    std::set<char> letters;
    if (residues_.empty()) return letters;
    for (const CXmlElement& aa : elements_of(residues_.getElementsByTagName(L"aa"))) {
      const char c = char_attribute(aa, L"symbol");
      if (c != 'o' || cnbr) letters.insert(c);
    }
    return letters;
  }

  Definition definition(const std::string& name) const {
    Definition d;
    d.name = name;
    const CXmlElement mod = find(name);
    d.labelling = mod.getAttribute(L"isotope").has_value();
    const std::optional<std::wstring> type = mod.getAttribute(L"type");
    d.cyclic = type && *type == L"cyclic";
    d.silac = text_attribute(mod, L"DEQType") == std::optional<std::string>("SILAC");
    for (const CXmlElement& element : elements_of(mod.selectNodes(L"./site"))) {
      Site site;
      site.aa = char_attribute(element, L"aa");
      site.term = char_attribute(element, L"term");
      site.ref = text_attribute(element, L"ref");
      d.sites.push_back(site);
    }
    return d;
  }

  // The term a variable modification's site is read with: that of the referenced definition's
  // first site when the site has a ref that names a definition with sites, its own otherwise.
  char variable_term(const Site& site) const {
    if (!site.ref) return site.term;
    const CXmlElement referenced = find(*site.ref);
    if (referenced.empty()) return site.term;
    const CXmlElement first = referenced.selectSingleNode(L"./site").asElement();
    return first.empty() ? site.term : char_attribute(first, L"term");
  }

 private:
  CXmlElement modifications_;
  CXmlElement residues_;
  CXmlChildIndex index_;
};

void check_names(const ConfigurationView& view, const char* option,
                 const std::vector<const char*>& names) {
  for (const char* name : names) {
    if (!view.find(name).empty()) continue;
    std::string message = "no modification " + quoted(name) + " in " + configuration_path();
    if (!view.has_modifications()) {
      throw InputError(message + ": the file has no modifications section (" + option +
                       " names a definition there)");
    }
    const std::string near = near_name(name, view.ids());
    if (!near.empty()) message += "; did you mean " + quoted(near) + "?";
    throw InputError(message + " (pxchem mods lists them)");
  }
}

size_t occurrences(const std::vector<const char*>& names, const std::string& name) {
  return static_cast<size_t>(std::count_if(names.begin(), names.end(),
                                           [&](const char* n) { return name == n; }));
}

std::string times(size_t n) { return n == 2 ? "twice" : std::to_string(n) + " times"; }

// What the fixed modifications change, in the order the library applies them.
struct FixedEffects {
  std::map<char, std::vector<std::string>> residues;  // residue -> the names that add to it
  std::vector<std::string> n_term, c_term, cysteine_names;
  std::string silac_residues;  // of the SILAC definition applied last
};

class SelectionWarnings {
 public:
  SelectionWarnings(const ConfigurationView& view, const Selection& selection)
      : view_(view), selection_(selection) {}

  std::vector<std::string> run() {
    fixed();
    if (gate_open(selection_)) variable();
    return std::move(warnings_);
  }

 private:
  void warn(const std::string& text) { warnings_.push_back(text); }

  void fixed() {
    for (const char* name : selection_.fixed) {
      const Definition d = view_.definition(name);
      if (d.labelling) continue;  // applied first and once, to the element table
      if (d.sites.empty()) continue;  // check's findings name a definition without a site
      if (d.silac) {
        effects_.silac_residues.clear();
        for (const Site& site : d.sites) {
          if (site.aa != '\0' && site.aa != '*') effects_.silac_residues += site.aa;
        }
      }
      fixed_sites(d);
    }
    residue_stacks();
    terminal_stack(effects_.n_term, "N-terminal group");
    terminal_stack(effects_.c_term, "C-terminal group");
  }

  void fixed_sites(const Definition& d) {
    int effects = 0;
    bool warned_terminal = false;
    for (size_t i = 0; i < d.sites.size(); ++i) {
      const Site& site = d.sites[i];
      if (site.term != '\0') {
        if (d.cyclic) continue;
        if (site.term != 'n' && site.term != 'c') {
          warn("fixed modification " + quoted(d.name) + ": site " + std::to_string(i + 1) +
               " has term " + quoted(letter_text(site.term)) +
               ", which a fixed modification does not apply (only 'n' and 'c')");
          continue;
        }
        ++effects;
        const bool n = site.term == 'n';
        (n ? effects_.n_term : effects_.c_term).push_back(d.name);
        if (site.aa != '\0' && site.aa != '*' && !warned_terminal) {
          warned_terminal = true;
          warn("fixed modification " + quoted(d.name) + " changes every peptide's " +
               (n ? "N" : "C") + "-terminal group: its terminal site names " +
               letter_text(site.aa) + ", but a fixed terminal site does not look at its " +
               "residue (peptides that do not " + (n ? "start" : "end") + " with " +
               letter_text(site.aa) + " change too)");
        }
      } else if (site.aa == 'C') {
        ++effects;
        effects_.cysteine_names.push_back(d.name);
        if (!d.cyclic) effects_.residues['C'].push_back(d.name);
      } else if (!d.cyclic && site.aa != '\0' && site.aa != '*') {
        ++effects;
        effects_.residues[site.aa].push_back(d.name);
      }
    }
    if (effects == 0) {
      warn("fixed modification " + quoted(d.name) +
           " changes nothing: none of its sites applies as a fixed modification");
    }
  }

  void residue_stacks() {
    for (const auto& [residue, names] : effects_.residues) {
      if (names.size() < 2) continue;
      const std::vector<std::string> who = distinct(names);
      const std::string r = letter_text(residue);
      std::string text;
      if (who.size() == 1) {
        const size_t named = occurrences(selection_.fixed, who[0]);
        text = "fixed modification " + quoted(who[0]) + " changes " + r + " " +
               times(names.size()) + " (" +
               (named > 1 ? "it is named " + times(named) : "several of its sites name " + r) +
               "): its formula is added to " + r + " each time";
      } else {
        text = "fixed modifications " + joined(who) + " all change " + r +
               ": their formulas add up on " + r;
        if (who.size() == 2) text.replace(text.find(" all "), 5, " both ");
      }
      if (residue == 'C') text += cysteine_name_note();
      warn(text);
    }
    // Names of the cysteine modification where C itself is not changed twice (a cyclic one).
    const auto c = effects_.residues.find('C');
    if ((c == effects_.residues.end() || c->second.size() < 2) &&
        distinct(effects_.cysteine_names).size() > 1) {
      warn("fixed modifications " + joined(distinct(effects_.cysteine_names)) +
           " each name the cysteine modification: it is named " +
           quoted(effects_.cysteine_names.back()) + " only");
    }
  }

  std::string cysteine_name_note() const {
    if (distinct(effects_.cysteine_names).size() < 2) return std::string();
    return ", and the cysteine modification is named " + quoted(effects_.cysteine_names.back()) +
           " only";
  }

  void terminal_stack(const std::vector<std::string>& names, const char* group) {
    const std::vector<std::string> who = distinct(names);
    if (who.size() < 2) return;
    warn("fixed modifications " + joined(who) + (who.size() == 2 ? " both" : " all") +
         " change the " + group + ": only the last, " + quoted(names.back()) + ", counts");
  }

  bool fixed_change_reaches_variants(char aa) const {
    return effects_.silac_residues.find(aa) != std::string::npos;
  }

  void variable() {
    const bool cnbr = (selection_.enzyme != nullptr && std::strcmp(selection_.enzyme, "CNBr") == 0) ||
                      (selection_.program != nullptr &&
                       std::strcmp(selection_.program, "qxfragment") == 0);
    const std::set<char> configured = view_.residue_letters(cnbr);
    defined_ = configured;
    if (selection_.user_aa != nullptr && selection_.user_aa[0] != '\0') defined_.insert('u');
    std::vector<std::string> names(selection_.variable.begin(), selection_.variable.end());
    for (const std::string& name : distinct(names)) {
      const size_t named = occurrences(selection_.variable, name);
      if (named > 1) {
        warn("variable modification " + quoted(name) + " is named " + times(named) +
             ": each naming makes its own forms of its residues, under further letters");
      }
    }
    for (const char* name : selection_.variable) {
      const Definition d = view_.definition(name);
      if (d.sites.empty()) {
        // check's findings name a definition without a site, but for a labelling one.
        if (d.labelling) {
          warn("variable modification " + quoted(d.name) +
               " is a labelling definition without a site: only as a fixed modification does "
               "it label, as a variable one it changes nothing");
        }
        continue;
      }
      variable_sites(d, configured);
    }
    for (const auto& [letter, owners] : letter_owners_) {
      if (owners.size() < 2) continue;
      // Each form as "M with 'Oxidation'"; the last one holds the letter.
      std::vector<std::string> forms;
      for (const auto& owner : owners) {
        forms.push_back(letter_text(owner.second) + " with " + quoted(owner.first));
      }
      const std::string lost = listed(std::vector<std::string>(forms.begin(), forms.end() - 1));
      const std::string all = listed(forms);
      warn("the modified forms " + all + " compete for the rank letter " +
           quoted(letter_text(letter)) +
           " (it goes to the next form of any residue, the later replacing the earlier): " +
           quoted(letter_text(letter)) + " is " + forms.back() + "; " + lost +
           (forms.size() > 2 ? " have" : " has") + " no letter");
    }
    variable_terminal(n_term_, "N-terminal");
    variable_terminal(c_term_, "C-terminal");
  }

  void variable_sites(const Definition& d, const std::set<char>& configured) {
    int effects = 0;
    for (size_t i = 0; i < d.sites.size(); ++i) {
      const Site& site = d.sites[i];
      if (site.aa == '*') {
        const char term = view_.variable_term(site);
        if (term == 'n' || term == '^') {
          n_term_.push_back({d.name, i});
          ++effects;
        } else if (term == 'c' || term == '$') {
          c_term_.push_back({d.name, i});
          ++effects;
        }
        continue;
      }
      if (site.aa == '\0' || static_cast<unsigned char>(site.aa) >= 128) continue;
      ++effects;
      const char letter = allocate(d, site.aa, configured);
      const auto fixed = effects_.residues.find(site.aa);
      if (fixed != effects_.residues.end() && !fixed_change_reaches_variants(site.aa)) {
        const std::string r = letter_text(site.aa);
        warn("variable modification " + quoted(d.name) + " makes " +
             (letter != '\0' ? quoted(letter_text(letter)) : std::string("its form of ") + r) +
             " from " + r + " as configured, without fixed modification" +
             (distinct(fixed->second).size() > 1 ? "s " : " ") + joined(distinct(fixed->second)) +
             " (only the residues of a DEQType=\"SILAC\" definition carry a fixed change into "
             "their variants)");
      }
    }
    if (effects == 0) {
      warn("variable modification " + quoted(d.name) +
           " changes nothing: none of its sites names a residue, or any residue at a terminus");
    }
  }

  // The letter the library gives the next form of aa, '\0' when it gives none (with a warning).
  char allocate(const Definition& d, char aa, const std::set<char>& configured) {
    int& count = variant_count_[static_cast<unsigned char>(aa)];
    const std::string r = letter_text(aa);
    char letter = '\0';
    if (count == 0) {
      count = 1;
      const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(aa)));
      if (defined_.count(lower) == 0) {
        letter = lower;
      } else {
        warn("variable modification " + quoted(d.name) + " on " + r + " gets no letter: " +
             (configured.count(lower) != 0
                  ? "the configuration defines " + quoted(letter_text(lower)) +
                        " as a residue of its own"
                  : quoted(letter_text(lower)) + " is taken already") +
             ", so " + r + " has no modified form by it");
      }
    } else if (count <= 3) {
      letter = "bjz"[count - 1];
      ++count;
    } else {
      warn("variable modification " + quoted(d.name) + " on " + r + " gets no letter: " + r +
           " has four modified forms already");
    }
    if (letter != '\0') {
      defined_.insert(letter);
      if (letter == 'b' || letter == 'j' || letter == 'z') {
        letter_owners_[letter].push_back({d.name, aa});
      }
    }
    return letter;
  }

  void variable_terminal(const std::vector<std::pair<std::string, size_t>>& sites,
                         const char* terminus) {
    if (sites.size() < 2) return;
    std::vector<std::string> names;
    for (const auto& s : sites) names.push_back(s.first);
    const std::vector<std::string> who = distinct(names);
    if (who.size() > 1) {
      warn("variable modifications " + joined(who) + (who.size() == 2 ? " both" : " all") +
           " set the variable " + terminus + " mass: only the last, " + quoted(names.back()) +
           ", counts");
    } else if (occurrences(selection_.variable, who[0]) < sites.size()) {
      warn("variable modification " + quoted(who[0]) + " sets the variable " + terminus +
           " mass with several sites: only the last one counts");
    }
  }

  const ConfigurationView& view_;
  const Selection& selection_;
  std::vector<std::string> warnings_;
  FixedEffects effects_;
  std::set<char> defined_;
  int variant_count_[128] = {};
  std::map<char, std::vector<std::pair<std::string, char>>> letter_owners_;
  std::vector<std::pair<std::string, size_t>> n_term_, c_term_;
};

}  // namespace

std::string near_name(const std::string& name, const std::vector<std::string>& names) {
  const std::string lower = lower_case(name);
  for (const std::string& candidate : names) {
    if (lower_case(candidate) == lower) return candidate;
  }
  const size_t most = name.size() >= 4 ? 2 : name.size() >= 2 ? 1 : 0;
  std::string best;
  size_t best_distance = most + 1;
  for (const std::string& candidate : names) {
    const size_t d = edit_distance(name, candidate);
    if (d < best_distance) {
      best = candidate;
      best_distance = d;
    }
  }
  return best;
}

std::vector<std::string> check_selection(const Selection& selection) {
  check_mode(selection);
  const CXmlDocument document = read_configuration_document();
  if (document.empty()) return {};
  const ConfigurationView view(document);
  check_names(view, "--fixed", selection.fixed);
  check_names(view, "--variable", selection.variable);
  if (!selection.variable.empty() && !gate_open(selection)) {
    throw InputError(gate_refusal(selection, selection.variable.front()));
  }
  return SelectionWarnings(view, selection).run();
}

void print_warnings(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) {
    std::fprintf(stderr, "pxchem: warning: %s\n", warning.c_str());
  }
  std::fflush(stderr);
}

}  // namespace pxchem
