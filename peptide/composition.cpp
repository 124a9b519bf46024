// A read peptide's elemental composition: the letters' compositions, the terminal groups, and
// the formulas of its named brackets.
#include <optional>
#include <string>

#include "chemconfig/element_table.h"
#include "chemistry/chemistry_data.h"
#include "chemistry/state.h"
#include "common/fatal_error.h"
#include "formula/formula.h"
#include "peptide/chemistry.h"
#include "peptide/peptide.h"

using chemistry_state::st;

namespace {

// Adds the formula's counts to the running ones, element by element. The vector must be no longer
// than the element table, since its size bounds the read of the list. The list belongs to this
// function and is released here; a null list leaves the counts unchanged.
void add_formula(const char* formula, std::vector<long>* counts) {
  int* list = formula_to_multiplier_list(formula);
  if (list == nullptr) return;
  for (size_t i = 0; i < counts->size(); ++i) (*counts)[i] += list[i];
  checked_free(list, "formula_to_multiplier_list");
}

}  // namespace

PeptideComposition peptide_composition(const Peptide& peptide) {
  // A peptide read over a built chemistry is weighed over that chemistry's element table.
  std::optional<ptx::ChemistryReading> reading;
  // The reading must last until the last add_formula call: formula_to_multiplier_list is given no
  // chemistry and counts over the one in force.
  if (peptide.chemistry != nullptr) reading.emplace(*peptide.chemistry);
  const PeptideChemistry& chemistry = peptide_chemistry_of(peptide);
  PeptideComposition composition;
  const size_t elements = static_cast<size_t>(chemistry.element_count);
  composition.counts.assign(elements, 0);
  const size_t n = peptide.residues.size();
  // Which pieces a named bracket replaced: 0 the N-terminus, 1..n the residues, n + 1 the C.
  std::vector<const std::string*> replaced(n + 2, nullptr);
  // The pointers refer to the peptide's own formulas. A position past n + 1 is ignored.
  for (const auto& entry : peptide.bracket_formulas) {
    if (entry.first < replaced.size()) replaced[entry.first] = &entry.second;
  }
  add_formula(replaced[0] != nullptr ? replaced[0]->c_str() : chemistry.n_term_formula.c_str(),
              &composition.counts);
  for (size_t k = 0; k < n; ++k) {
    // A bracket's formula already includes the residue it stands on, so the letter's own counts
    // are skipped; adding both would count the residue twice.
    if (replaced[k + 1] != nullptr) {
      add_formula(replaced[k + 1]->c_str(), &composition.counts);
      continue;
    }
    const unsigned char letter = static_cast<unsigned char>(peptide.residues[k]);
    // Each letter's counts form a row of the flat table, starting at letter * elements. The
    // unsigned letter keeps that index from going below 0.
    const int* counts = &chemistry.counts[letter * elements];
    for (size_t i = 0; i < elements; ++i) composition.counts[i] += counts[i];
  }
  add_formula(replaced[n + 1] != nullptr ? replaced[n + 1]->c_str()
                                         : chemistry.c_term_formula.c_str(),
              &composition.counts);
  // Mass deltas have no elements, so they travel beside the counts and never enter the formula.
  composition.delta_mono = peptide.delta_mono;
  composition.delta_average = peptide.delta_average;
  return composition;
}

std::string composition_formula(const PeptideComposition& composition) {
  ensure_elements_loaded();
  std::string text;
  const size_t n = composition.counts.size();
  // Bounded by the table in force as well as by the counts, because symbols are looked up by index
  // in that table.
  for (size_t i = 0; i < n && i < static_cast<size_t>(st().formula_elements.count); ++i) {
    if (composition.counts[i] == 0) continue;
    if (!text.empty()) text += ' ';
    text += st().formula_elements.symbols[i];
    // A count of 1 is written out and a negative one keeps its sign, so counts of 2 and -1 for H
    // and O give "H2 O-1".
    text += std::to_string(composition.counts[i]);
  }
  return text;
}

std::string composition_formula(const ptx::Chemistry& chemistry,
                                const PeptideComposition& composition) {
  // Puts this chemistry's element table in force while the other overload looks up its symbols.
  const ptx::ChemistryReading reading(chemistry);
  return composition_formula(composition);
}
