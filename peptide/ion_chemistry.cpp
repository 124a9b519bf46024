// The ion chemistry: what the residues, the terminal groups and every definition's sites lose,
// and how residues and atoms are named, taken once from a chemistry and its plan.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "chemconfig/config_document.h"
#include "chemconfig/known_attributes.h"
#include "chemistry/chemistry_data.h"
#include "chemistry/state.h"
#include "modifications/labelling.h"
#include "modifications/modification_setup.h"
#include "modifications/site_reader.h"
#include "peptide/ion_chemistry.h"

using chemistry_state::st;

namespace {

// An exact, case-sensitive match over the table; -1 when the symbol is absent, which callers must
// test before using it as an index.
int element_index(const ptx::Chemistry& chemistry, const char* symbol) {
  for (int i = 0; i < chemistry.element_count(); ++i) {
    if (std::strcmp(chemistry.element_symbol(i), symbol) == 0) return i;
  }
  return -1;
}

// The names atoms take in mzPAF: an isotope symbol of the table (Cx, Nx: a symbol that starts
// with its element's and weighs within a few Da of it) is that element with its mass number;
// under metabolic labelling the labelled element weighs as its isotope and the label symbol as
// the natural element.
void name_elements(const ptx::Chemistry& chemistry, const ptx::Plan& plan, IonChemistry* ions) {
  // Every symbol starts as itself with mass number 0, which mzpaf_formula takes as natural and
  // writes without brackets. The steps below change only the isotopes and the labelled pair.
  const int n = chemistry.element_count();
  ions->element_name.assign(static_cast<size_t>(n), std::string());
  ions->mass_number.assign(static_cast<size_t>(n), 0);
  for (int i = 0; i < n; ++i) ions->element_name[static_cast<size_t>(i)] = chemistry.element_symbol(i);
  const std::vector<std::vector<int>>& kin = chemistry.data().peptide.kin;
  for (size_t e = 0; e < kin.size() && e < static_cast<size_t>(n); ++e) {
    // Entry 0 of each list is the element itself, so the isotopes start at 1.
    for (size_t k = 1; k < kin[e].size(); ++k) {
      const size_t j = static_cast<size_t>(kin[e][k]);
      if (j >= ions->element_name.size()) continue;
      ions->element_name[j] = chemistry.element_symbol(static_cast<int>(e));
      // The mass number is the rounded monoisotopic mass: an isotope at 15.0001 becomes 15.
      ions->mass_number[j] =
          static_cast<int>(std::lround(chemistry.element_monoisotopic_mass(static_cast<int>(j))));
    }
  }
  // This must follow the loop above, because it overwrites what that loop gave the two symbols.
  // SILAC is left out, so there the names from the loop stand.
  if (!plan.label_element.empty() && !plan.label_isotope.empty() && !plan.silac) {
    const int a = element_index(chemistry, plan.label_element.c_str());
    const int b = element_index(chemistry, plan.label_isotope.c_str());
    if (a >= 0 && b >= 0 && a != b) {
      // Both symbols take the element's name and differ only in mass number: the labelled element
      // gets the number of the isotope it now weighs as, the label symbol 0.
      ions->element_name[static_cast<size_t>(a)] = plan.label_element;
      ions->mass_number[static_cast<size_t>(a)] =
          static_cast<int>(std::lround(chemistry.element_monoisotopic_mass(a)));
      ions->element_name[static_cast<size_t>(b)] = plan.label_element;
      ions->mass_number[static_cast<size_t>(b)] = 0;
    }
  }
}

// Hill order (C, H, then alphabetically; alphabetically throughout without carbon), an
// isotope after its element's natural atoms, as "[15N1]".
std::string mzpaf_formula(const IonChemistry& ions, const std::vector<int>& counts) {
  struct Atom {
    std::string symbol;
    int mass_number;
    long count;
  };
  std::vector<Atom> atoms;
  bool carbon = false;
  for (size_t i = 0; i < counts.size(); ++i) {
    if (counts[i] == 0) continue;
    const std::string& symbol = ions.element_name[i];
    const int a = ions.mass_number[i];
    bool merged = false;
    // Two table symbols can share a name and mass number after name_elements, so their counts are
    // joined into one atom.
    for (Atom& atom : atoms) {
      if (atom.symbol == symbol && atom.mass_number == a) {
        atom.count += counts[i];
        merged = true;
      }
    }
    if (!merged) atoms.push_back(Atom{symbol, a, counts[i]});
    carbon = carbon || symbol == "C";
  }
  // H comes forward only when carbon is present; without carbon every symbol has rank 2 and the
  // alphabet decides.
  auto rank = [carbon](const std::string& symbol) {
    if (carbon && symbol == "C") return 0;
    if (carbon && symbol == "H") return 1;
    return 2;
  };
  std::sort(atoms.begin(), atoms.end(), [&](const Atom& x, const Atom& y) {
    if (rank(x.symbol) != rank(y.symbol)) return rank(x.symbol) < rank(y.symbol);
    if (x.symbol != y.symbol) return x.symbol < y.symbol;
    // Mass number 0 sorts first, which puts natural atoms before the isotopes of the same element.
    return x.mass_number < y.mass_number;
  });
  std::string text;
  for (const Atom& atom : atoms) {
    if (atom.mass_number == 0) {
      text += atom.symbol;
      // A natural atom leaves out a count of 1, while an isotope always writes it: three H and one
      // 15N give "H3[15N1]".
      if (atom.count != 1) text += std::to_string(atom.count);
    } else {
      text += "[" + std::to_string(atom.mass_number) + atom.symbol + std::to_string(atom.count) +
              "]";
    }
  }
  // The usual spellings of the usual losses.
  if (text == "H3N") return "NH3";
  // The sort puts H, O and P in alphabetical order, hence the left-hand spellings. Only a whole
  // match is respelled, so a loss holding an isotope keeps its brackets.
  if (text == "H3O4P") return "H3PO4";
  if (text == "HO3P") return "HPO3";
  return text;
}

// The library's form of counts over the table: "H2 O1", in the table's order.
std::string library_formula(const ptx::Chemistry& chemistry, const std::vector<int>& counts) {
  std::string text;
  for (size_t i = 0; i < counts.size(); ++i) {
    if (counts[i] == 0) continue;
    if (!text.empty()) text += ' ';
    text += chemistry.element_symbol(static_cast<int>(i));
    text += std::to_string(counts[i]);
  }
  return text;
}

// Fills the shared loss table and hands out indexes into it. keys_ runs parallel to the losses, so
// the table must start empty and grow only through add. The element names must be set beforehand,
// since add writes each loss's name from them.
class LossTableBuilder {
 public:
  LossTableBuilder(const ptx::Chemistry& chemistry, IonChemistry* ions)
      : chemistry_(chemistry), ions_(ions) {}

  // The loss of counts, added once: its index.
  int16_t add(const std::vector<int>& counts) {
    std::vector<NeutralLoss>& losses = *ions_->losses;
    for (size_t i = 0; i < keys_.size(); ++i) {
      // Losses are the same when their counts are, however the formula was written: a definition's
      // "O1 H2" gets the index water already has.
      if (keys_[i] == counts) return static_cast<int16_t>(i);
    }
    NeutralLoss loss;
    loss.formula = library_formula(chemistry_, counts);
    loss.name = mzpaf_formula(*ions_, counts);
    for (size_t i = 0; i < counts.size(); ++i) {
      loss.mono += counts[i] * chemistry_.element_monoisotopic_mass(static_cast<int>(i));
    }
    keys_.push_back(counts);
    losses.push_back(std::move(loss));
    return static_cast<int16_t>(losses.size() - 1);
  }

 private:
  const ptx::Chemistry& chemistry_;
  IonChemistry* ions_;
  std::vector<std::vector<int>> keys_;
};

// A null formula gives an empty vector and the error text is dropped, so callers see only the
// counts and must allow for none.
std::vector<int> counts_of(const ptx::Chemistry& chemistry, const char* formula) {
  std::string error;
  if (formula == nullptr) return {};
  return ptx::multiplier_list(chemistry, formula, &error);
}

// The symbol of element (by table index) that a part with counts holds: the element itself
// when it holds any, else the first of its isotopes it holds (Nx in a 15N-labelled lysine).
int held_kin(const ptx::Chemistry& chemistry, int element, const std::vector<int>& counts) {
  // A missing element stays -1. When the part's counts are unknown, or it holds neither the
  // element nor an isotope of it, the element itself is returned, so the result is still a usable
  // index.
  if (element < 0) return -1;
  const std::vector<std::vector<int>>& kin = chemistry.data().peptide.kin;
  if (counts.empty() || static_cast<size_t>(element) >= kin.size()) return element;
  if (counts[static_cast<size_t>(element)] > 0) return element;
  for (int j : kin[static_cast<size_t>(element)]) {
    if (static_cast<size_t>(j) < counts.size() && counts[static_cast<size_t>(j)] > 0) return j;
  }
  return element;
}

// site counts from 0, as in the reader, and is shown from 1: site 0 reads "site 1 of mod".
ptx::Diagnostic loss_warning(const std::string& id, int site, const std::string& formula,
                             const std::string& why) {
  ptx::Diagnostic d;
  d.severity = ptx::Severity::kWarning;
  d.code = ptx::code::kNeutralLossUnusable;
  d.place.section = "modifications";
  d.place.id = id;
  d.place.attribute = "neutralLoss";
  d.place.text = "site " + std::to_string(site + 1) + " of mod '" + id + "'";
  d.message = "neutralLoss '" + formula + "' of site " + std::to_string(site + 1) +
              " of mod '" + id + "': " + why + "; the loss is left out";
  d.every_selection = false;
  return d;
}

// The neutralLoss texts of every definition's sites, labelled, read under the chemistry's state.
struct RawSite {
  char aa = '\0';
  char term = '\0';
  std::vector<std::string> formulas;
};
struct RawDefinition {
  std::string id;
  std::vector<RawSite> sites;
};

// Returns definitions in document order, with one RawSite per site read, in the reader's order.
// The reading below must stay open throughout, because the element, the labelling flag and the
// label symbol all come from st().
std::vector<RawDefinition> read_raw_losses(const ptx::Chemistry& chemistry,
                                           std::vector<ptx::Diagnostic>* warnings) {
  std::vector<RawDefinition> all;
  const ptx::ChemistryReading reading(chemistry);
  if (st().modificationsElement.empty()) return all;
  try {
    CXmlNodeList mods = st().modificationsElement.selectNodes(L"./mod");
    const int n = mods.length();
    for (int i = 0; i < n; ++i) {
      CXmlElement mod = mods.item(i).asElement();
      if (mod.empty()) continue;
      std::wstring wide;
      // Without an id no change or variant could refer to the definition, so it is skipped.
      if (!getStringAttribute(mod.attributes(), known_attribute::kId, &wide)) continue;
      RawDefinition definition;
      definition.id = narrow_text(wide);
      CSiteReader reader(wide.c_str(), mod, true);
      const int count = reader.count();
      for (int k = 0; k < count; ++k) {
        ModificationSite site;
        SiteProblem letter;
        RawSite raw;
        const SiteProblem problem = reader.read(k, &site, &letter);
        if (problem.ok()) {
          raw.aa = site.aa;
          raw.term = site.term;
          std::wstring text;
          if (getStringAttribute(site.source, known_attribute::kNeutralLoss, &text)) {
            const std::string all_text = narrow_text(text);
            size_t start = 0;
            // The condition is <=, not <, so that the piece after a final ';' is looked at too:
            // "H2O;" yields "H2O" and then an empty piece, which is warned about. The last piece
            // sets start to size + 1, which ends the loop.
            while (start <= all_text.size()) {
              size_t end = all_text.find(';', start);
              if (end == std::string::npos) end = all_text.size();
              std::string formula = all_text.substr(start, end - start);
              start = end + 1;
              // Only a piece that is empty or all spaces counts as empty; the others are kept with
              // their spaces.
              if (formula.find_first_not_of(' ') == std::string::npos) {
                warnings->push_back(loss_warning(definition.id, k, all_text,
                                                 "an empty formula between ';'"));
                continue;
              }
              if (st().metabolicLabelling) {
                // When the definition is not used as written, a formula that names the label
                // isotope itself cannot be relabelled, so that loss is dropped with a warning and
                // the others go on.
                if (!reader.use_as_written() &&
                    formula_names_symbol(formula.c_str(), st().labelIsotope)) {
                  warnings->push_back(loss_warning(
                      definition.id, k, formula,
                      std::string("it names '") + st().labelIsotope +
                          "', the label isotope, and cannot be labelled"));
                  continue;
                }
                formula = labelled_text(formula.c_str(), reader.use_as_written());
              }
              raw.formulas.push_back(std::move(formula));
            }
          }
        }
        // Added even when the site could not be read, then with no letter and no losses. Changes
        // and variants refer to sites by number, and leaving one out would shift all those after
        // it.
        definition.sites.push_back(std::move(raw));
      }
      all.push_back(std::move(definition));
    }
  } catch (const ConfigDocumentError&) {
    // A document the build read: what was read stands.
  }
  return all;
}

// Null for an id that is not there or a site number out of range; add_carriers takes null as no
// losses. The pointer refers into by_definition, so it is for use at once.
const std::vector<int16_t>* site_losses(const IonChemistry& ions, const std::string& id,
                                        int site) {
  const auto found = ions.by_definition.find(id);
  if (found == ions.by_definition.end() || site < 0 ||
      static_cast<size_t>(site) >= found->second.size()) {
    return nullptr;
  }
  return &found->second[static_cast<size_t>(site)].losses;
}

// Appends in the order given and keeps repeats, so a loss that two changes bring is carried twice.
void add_carriers(const std::vector<int16_t>* losses, bool standard,
                  std::vector<LossCarrier>* to) {
  if (losses == nullptr) return;
  for (int16_t loss : *losses) to->push_back(LossCarrier{loss, standard});
}

}  // namespace

// Uses the plan the chemistry was built with. The reference stays valid because the shared pointer
// held here keeps its owner alive.
std::shared_ptr<const IonChemistry> ion_chemistry(std::shared_ptr<const ptx::Chemistry> chemistry) {
  if (chemistry == nullptr) return nullptr;
  const ptx::Plan& plan = chemistry->plan();
  return ion_chemistry(chemistry, plan);
}

// The steps depend on each other: element names before any loss is added, the definitions' losses
// before the residues and termini that look them up, and the fixed names before the immonium names
// made from them. A null chemistry gives a null result.
std::shared_ptr<const IonChemistry> ion_chemistry(std::shared_ptr<const ptx::Chemistry> shared,
                                                  const ptx::Plan& plan) {
  if (shared == nullptr) return nullptr;
  const ptx::Chemistry& chemistry = *shared;
  auto ions = std::make_shared<IonChemistry>();
  // The result shares ownership, so the chemistry lives at least as long as the ions taken from
  // it.
  ions->chemistry = shared;
  ions->losses = std::make_shared<std::vector<NeutralLoss>>();
  name_elements(chemistry, plan, ions.get());
  LossTableBuilder table(chemistry, ions.get());
  const size_t elements = static_cast<size_t>(chemistry.element_count());
  const int h = element_index(chemistry, "H");
  const int o = element_index(chemistry, "O");
  const int n = element_index(chemistry, "N");
  const int c = element_index(chemistry, "C");

  // Water and ammonia from a part with counts: the part's own oxygen or nitrogen.
  auto standard_loss = [&](const std::vector<int>& part, int heavy, int hydrogens) -> int16_t {
    // Without hydrogen or the heavy element in the table there is no such loss, and -1 tells the
    // caller to add no carrier.
    if (h < 0 || heavy < 0) return -1;
    std::vector<int> loss(elements, 0);
    loss[static_cast<size_t>(h)] = hydrogens;
    // The heavy atom is the one the part holds: a lysine whose nitrogens are all Nx loses Nx H3,
    // an entry separate from plain ammonia.
    loss[static_cast<size_t>(held_kin(chemistry, heavy, part))] = 1;
    return table.add(loss);
  };
  // The standard losses first, so that H2O and NH3 keep indexes 0 and 1.
  standard_loss({}, o, 2);
  // An empty part makes held_kin return the plain element, so these two entries are the unlabelled
  // forms. Later calls for unlabelled residues find them again instead of adding new ones.
  standard_loss({}, n, 3);

  // The definitions' losses, weighed over the table.
  for (RawDefinition& raw : read_raw_losses(chemistry, &ions->warnings)) {
    // The first definition with an id is the one kept; a later one with the same id adds nothing.
    if (ions->by_definition.count(raw.id) != 0) continue;
    std::vector<SiteLosses>& sites = ions->by_definition[raw.id];
    for (size_t k = 0; k < raw.sites.size(); ++k) {
      SiteLosses site;
      site.aa = raw.sites[k].aa;
      site.term = raw.sites[k].term;
      for (const std::string& formula : raw.sites[k].formulas) {
        std::string why;
        // Both calls are needed: the first gives the counts that identify the loss, the second
        // tells whether the formula can be weighed, with its own message for the warning.
        const std::vector<int> counts = ptx::multiplier_list(chemistry, formula.c_str(), &why);
        const ptx::FormulaMass mass = ptx::formula_mass(chemistry, formula.c_str());
        if (counts.empty() || !mass.ok) {
          ions->warnings.push_back(loss_warning(raw.id, static_cast<int>(k), formula,
                                                mass.ok ? why : mass.message));
          continue;
        }
        // A loss must have no count below 0 and at least one above. "H2 O1" passes, "H2 O-1" is
        // refused as negative, and counts that are all 0 lose nothing.
        bool negative = false, any = false;
        for (int count : counts) {
          negative = negative || count < 0;
          any = any || count > 0;
        }
        if (negative || !any) {
          ions->warnings.push_back(loss_warning(
              raw.id, static_cast<int>(k), formula,
              negative ? "a loss cannot hold a count below 0" : "it loses nothing"));
          continue;
        }
        site.losses.push_back(table.add(counts));
      }
      // A site whose formulas were all refused is still added, so site numbers keep matching the
      // definition's.
      sites.push_back(std::move(site));
    }
  }

  // The residues.
  std::string letters = chemistry.symbols();
  // Letters found only in the second list are added once, so no letter is handled twice below,
  // where carriers are appended.
  for (char letter : chemistry.symbols_no_bz()) {
    if (letters.find(letter) == std::string::npos) letters += letter;
  }
  for (const ptx::FixedResidue& fixed : plan.fixed_residues) {
    const unsigned char u = static_cast<unsigned char>(fixed.residue);
    ions->forms_keep_fixed[u] = fixed.kept_by_forms;
    // Several fixed modifications of a residue are joined in order, each in its own brackets, as
    // "[first][second]".
    for (const std::string& name : fixed.modifications) ions->fixed_names[u] += "[" + name + "]";
  }
  for (char letter : letters) {
    const unsigned char u = static_cast<unsigned char>(letter);
    const ptx::Variant* variant = nullptr;
    // A variant's letter stands for a modified form of a residue. Everything that depends on the
    // kind of residue goes by base, everything that depends on its atoms by the letter's own
    // formula.
    for (const ptx::Variant& v : plan.variants) {
      if (v.letter == letter) variant = &v;
    }
    const char base = variant != nullptr ? variant->residue : letter;
    const unsigned char b = static_cast<unsigned char>(base);
    ions->base[u] = base;
    const std::vector<int> part = counts_of(chemistry, chemistry.residue_formula(letter));
    int16_t loss = -1;
    // strchr also finds the string's closing '\0', so the second test keeps a base of '\0' from
    // counting as a match. S, T, E and D lose water; R, K, N and Q, tested next, lose ammonia.
    if (std::strchr("STED", base) != nullptr && base != '\0') loss = standard_loss(part, o, 2);
    if (std::strchr("RKNQ", base) != nullptr && base != '\0') loss = standard_loss(part, n, 3);
    if (loss >= 0) ions->letter_standard[u].push_back(LossCarrier{loss, true});
    // The fixed changes of the residue, applied in order.
    std::vector<LossCarrier> fixed;
    for (const ptx::FormulaChange& change : plan.changes) {
      // Changes without a residue belong to a terminus and are handled after this loop.
      if (change.residue != base || change.residue == '\0') continue;
      add_carriers(site_losses(*ions, change.modification, change.site), false, &fixed);
    }
    if (variant == nullptr) {
      ions->letter_fixed[u] = fixed;
      ions->immonium_name[u] = std::string(1, letter) + ions->fixed_names[u];
    } else {
      // A variant carries the residue's fixed losses only when its forms keep the fixed changes;
      // its own modification's losses follow in either case.
      if (ions->forms_keep_fixed[b]) ions->letter_modified[u] = fixed;
      add_carriers(site_losses(*ions, variant->modification, variant->site), false,
                   &ions->letter_modified[u]);
      // Named by the residue, not the variant's letter: the base, the fixed names if kept, then
      // the variable modification in brackets.
      ions->immonium_name[u] = std::string(1, base) +
                               (ions->forms_keep_fixed[b] ? ions->fixed_names[b] : "") + "[" +
                               variant->modification + "]";
      ions->forms_keep_fixed[u] = ions->forms_keep_fixed[b];
    }
    // An immonium ion loses the residue's carbonyl: 13C O where a label made its carbons 13C.
    if (c >= 0 && o >= 0) {
      // Chosen from the residue's own atoms, like the standard losses. An unlabelled residue gives
      // about 12 + 15.995 = 27.995.
      const int carbon = held_kin(chemistry, c, part);
      const int oxygen = held_kin(chemistry, o, part);
      ions->immonium_loss[u] = chemistry.element_monoisotopic_mass(carbon) +
                               chemistry.element_monoisotopic_mass(oxygen);
    }
  }

  // The terminal groups: their fixed changes, and the free acid's water.
  for (const ptx::FormulaChange& change : plan.changes) {
    // Changes on residues were taken in the loop above.
    if (change.residue != '\0') continue;
    if (change.terminus == 'n') {
      add_carriers(site_losses(*ions, change.modification, change.site), false, &ions->n_term);
    } else if (change.terminus == 'c') {
      add_carriers(site_losses(*ions, change.modification, change.site), false, &ions->c_term);
    }
  }
  const std::string c_term = chemistry.c_term_formula();
  const std::vector<int> c_counts = counts_of(chemistry, c_term.c_str());
  if (h >= 0 && o >= 0 && !c_counts.empty()) {
    const int oxygen = held_kin(chemistry, o, c_counts);
    // Exactly one H, one oxygen of the kind held and nothing else. An amide, N H2, fails at once
    // on its two hydrogens, and c_term_water then keeps its initial value.
    bool free_acid = c_counts[static_cast<size_t>(h)] == 1 &&
                     c_counts[static_cast<size_t>(oxygen)] == 1;
    for (size_t i = 0; i < c_counts.size() && free_acid; ++i) {
      if (static_cast<int>(i) != h && static_cast<int>(i) != oxygen) free_acid = c_counts[i] == 0;
    }
    // Passing the group's counts makes the water take the oxygen found there, so a labelled
    // terminus loses its isotope's water.
    if (free_acid) ions->c_term_water = standard_loss(c_counts, o, 2);
  }
  return ions;
}

const std::vector<ptx::Diagnostic>& ion_chemistry_warnings(const IonChemistry& chemistry) {
  return chemistry.warnings;
}
