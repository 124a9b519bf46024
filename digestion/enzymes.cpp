// The named enzymes and the cleavage-rule grammar (digestion/digestion.h).
#include <cstring>
#include <string>
#include <vector>

#include "common/text_conversion.h"
#include "digestion/digestion.h"

namespace ptx {

const std::vector<Enzyme>& enzymes() {
  // Each rule is written once, here, in the grammar; the digest reads it with
  // parse_cleavage_rule like any rule a caller gives.
  static const std::vector<Enzyme> kEnzymes = {
      {"Trypsin", "C:KR:P", "Trypsin", false, "after K or R, not before P"},
      {"Trypsin/P", "C:KR:", "Trypsin/P", false, "after K or R, before P too"},
      {"Lys-C", "C:K:P", "Lys-C", false, "after K, not before P"},
      {"Lys-C/P", "C:K:", "Lys-C/P", false, "after K, before P too"},
      {"Lys-N", "N:K:", "Lys-N", false, "before K"},
      {"Arg-C", "C:R:P", "Arg-C", false, "after R, not before P"},
      // PSI-MS's Asp-N cuts before D (and B, which no protein read here holds); the rule
      // before D or E is Asp-N_ambic, written N:DE: as a rule.
      {"Asp-N", "N:D:", "Asp-N", false, "before D (not before N or E: N:DE: for Asp-N_ambic)"},
      // Glu-C in ammonium bicarbonate or acetate: after E; in phosphate buffer it also cuts
      // after D, written C:DE:P as a rule.
      {"Glu-C", "C:E:P", "glutamyl endopeptidase", false,
       "after E, not before P (after D too in phosphate buffer: C:DE:P)"},
      // The high-specificity form: PSI-MS's Chymotrypsin also cuts after L.
      {"Chymotrypsin", "C:FYW:P", "Chymotrypsin", false,
       "after F, Y or W, not before P (not after L)"},
      {"CNBr", "C:M:", "CNBr", false, "after M; the M at a cut is the homoserine lactone 'o'"},
      {"Pepsin A", "C:FL:", "PepsinA", false, "after F or L"},
      {"no cleavage", "", "no cleavage", false, "the whole protein"},
      {"unspecific", "C:*:", "unspecific cleavage", true,
       "every peptide of the protein (needs a maximum length)"},
  };
  return kEnzymes;
}

const Enzyme* find_enzyme(const std::string& name) {
  for (const Enzyme& enzyme : enzymes()) {
    if (name == enzyme.name) return &enzyme;
  }
  return nullptr;
}

std::string enzyme_list() {
  std::string text;
  for (const Enzyme& enzyme : enzymes()) {
    if (!text.empty()) text += ", ";
    const bool quoted = std::strchr(enzyme.name, ' ') != nullptr;
    text += quoted ? std::string("'") + enzyme.name + "'" : std::string(enzyme.name);
  }
  return text;
}

namespace {

RuleResult rule_error(size_t offset, const std::string& message) {
  RuleResult result;
  result.offset = offset;
  result.message = message;
  return result;
}

}  // namespace

RuleResult parse_cleavage_rule(const std::string& text) {
  RuleResult result;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    CleavageSite site;
    const size_t site_start = i;
    if (text[i] != 'C' && text[i] != 'N') {
      return rule_error(i, "a site starts with its side, C (cut after) or N (cut before), not '" +
                               printable_text(text.substr(i, 1)) + "'");
    }
    site.side = text[i++];
    for (int field = 0; field < 2; ++field) {
      if (i >= n || text[i] != ':') {
        return rule_error(i, "a site is SIDE:CLEAVE:BLOCK; expected ':' " +
                                 std::string(field == 0 ? "after the side" : "after the residues cut at"));
      }
      ++i;
      std::string& letters = field == 0 ? site.cleave : site.block;
      while (i < n && text[i] != ':' && text[i] != ';') {
        const char c = text[i];
        const bool star = field == 0 && c == '*';
        if (!star && !(c >= 'A' && c <= 'Z')) {
          return rule_error(i, "'" + printable_text(text.substr(i, 1)) +
                                   "' is not an upper-case residue letter" +
                                   (field == 0 ? " or '*'" : ""));
        }
        if (letters.find(c) == std::string::npos) letters += c;
        ++i;
      }
      if (field == 0 && site.cleave.empty()) {
        return rule_error(i, "a site needs the residues it cuts at (or '*' for every residue)");
      }
      if (field == 0 && site.cleave.find('*') != std::string::npos && site.cleave.size() > 1) {
        return rule_error(site_start + 2, "'*' stands for every residue: it takes no letters beside it");
      }
    }
    if (i < n && text[i] == ':') return rule_error(i, "a site has three fields, SIDE:CLEAVE:BLOCK");
    result.rule.sites.push_back(site);
    if (i < n) {
      ++i;  // ';'
      if (i == n) return rule_error(i, "a ';' must be followed by another site");
    }
  }
  result.ok = true;
  return result;
}

std::string rule_text(const CleavageRule& rule) {
  std::string text;
  for (const CleavageSite& site : rule.sites) {
    if (!text.empty()) text += ';';
    text += std::string(1, site.side) + ":" + site.cleave + ":" + site.block;
  }
  return text;
}

}  // namespace ptx
