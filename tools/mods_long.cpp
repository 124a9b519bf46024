// pxchem mods --long: every definition in detail, as a table with a header or as JSON.
//
// Columns: id, formula, mono, average (the definition's own formula over the element table as
// loaded; empty without one), type (as written), sites, labelling ("ISOTOPE for ELEMENT"),
// silac and asWritten ("yes" or "no"). A site is its residue letter, "N-term" or "C-term" for
// a terminus ('*'), "Q@N-term" for a residue at a terminus, then its own formula in
// parentheses and "ref=ID" where it has them; sites are separated by ", ".
#include <string>
#include <vector>

#include "peptide/peptide.h"
#include "tools/mods_long.h"
#include "tools/pxchem.h"
#include "tools/text_output.h"

namespace pxchem {

namespace {

std::string char_text(char c) { return c == '\0' ? std::string() : std::string(1, c); }

const char* terminus_name(char term) {
  switch (term) {
    case 'n': case '^': return "N-term";
    case 'c': case '$': return "C-term";
    default: return nullptr;
  }
}

std::string site_text(const ModificationSiteDetails& site) {
  std::string text;
  const char* terminus = terminus_name(site.terminus);
  if (site.residue == '*' && terminus != nullptr) {
    text = terminus;
  } else {
    text = char_text(site.residue);
    if (terminus != nullptr) text += std::string("@") + terminus;
  }
  if (site.terminus != '\0' && terminus == nullptr) text += "@term=" + char_text(site.terminus);
  if (site.has_formula) text += " (" + site.formula + ")";
  if (!site.ref.empty()) text += " ref=" + site.ref;
  return text;
}

std::string field(const std::string& text) { return tsv_field(text.data(), text.size()); }

std::string json_text(const std::string& text) { return json_string(text.c_str()); }

std::string json_char(char c) { return c == '\0' ? "null" : json_text(std::string(1, c)); }

void write_table(const std::vector<ModificationDetails>& all, Output* out) {
  out->write("id\tformula\tmono\taverage\ttype\tsites\tlabelling\tsilac\tasWritten\n");
  for (const ModificationDetails& d : all) {
    std::string sites;
    for (const ModificationSiteDetails& site : d.sites) {
      if (!sites.empty()) sites += ", ";
      sites += site_text(site);
    }
    std::string row = field(d.id) + "\t" + field(d.formula) + "\t";
    row += d.weighed ? fixed10(d.mono) + "\t" + fixed10(d.average) : std::string("\t");
    row += "\t" + field(d.type) + "\t" + field(sites) + "\t";
    if (d.labelling) row += field(d.label_isotope) + " for " + field(d.label_element);
    row += std::string("\t") + (d.silac ? "yes" : "no") + "\t" + (d.as_written ? "yes" : "no");
    out->write(row + "\n");
  }
}

void write_json(const std::vector<ModificationDetails>& all, Output* out) {
  out->write("[");
  bool first = true;
  for (const ModificationDetails& d : all) {
    std::string o = first ? "\n  {" : ",\n  {";
    first = false;
    o += "\"id\": " + (d.has_id ? json_text(d.id) : std::string("null"));
    o += ", \"formula\": " + (d.has_formula ? json_text(d.formula) : std::string("null"));
    o += ", \"mono\": " + (d.weighed ? json_number(d.mono) : std::string("null"));
    o += ", \"average\": " + (d.weighed ? json_number(d.average) : std::string("null"));
    o += ", \"type\": " + json_text(d.type);
    o += ", \"cyclic\": " + std::string(d.cyclic ? "true" : "false");
    o += ", \"sites\": [";
    for (size_t i = 0; i < d.sites.size(); ++i) {
      const ModificationSiteDetails& s = d.sites[i];
      if (i > 0) o += ", ";
      o += "{\"aa\": " + json_char(s.residue) + ", \"term\": " + json_char(s.terminus);
      o += ", \"formula\": " + (s.has_formula ? json_text(s.formula) : std::string("null"));
      if (s.has_formula) {
        o += ", \"mono\": " + (s.weighed ? json_number(s.mono) : std::string("null"));
        o += ", \"average\": " + (s.weighed ? json_number(s.average) : std::string("null"));
      }
      if (!s.ref.empty()) o += ", \"ref\": " + json_text(s.ref);
      o += "}";
    }
    o += "]";
    o += ", \"labelling\": ";
    o += d.labelling ? "{\"element\": " + json_text(d.label_element) +
                           ", \"isotope\": " + json_text(d.label_isotope) + "}"
                     : std::string("null");
    o += ", \"silac\": " + std::string(d.silac ? "true" : "false");
    o += ", \"asWritten\": " + std::string(d.as_written ? "true" : "false");
    o += "}";
    out->write(o);
  }
  out->write(first ? "]\n" : "\n]\n");
}

}  // namespace

void write_mods_long(bool json) {
  load_plain();
  const std::vector<ModificationDetails> all = modification_details();
  Output out;
  if (json) {
    write_json(all, &out);
  } else {
    write_table(all, &out);
  }
  out.flush();
}

}  // namespace pxchem
