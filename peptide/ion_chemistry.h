// Internal to the peptide module: what the ion series reads of a chemistry, taken once.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "peptide/ion_series.h"

// One loss a place carries: its index in IonChemistry::losses, and whether it is a standard
// loss (H2O, NH3) or a modification's.
struct LossCarrier {
  int16_t loss = -1;
  bool standard = true;
};

// The losses a definition's site names, with where it applies (aa and term as the site reads
// them, through its ref).
struct SiteLosses {
  char aa = '\0';
  char term = '\0';
  std::vector<int16_t> losses;
};

struct IonChemistry {
  std::shared_ptr<const ptx::Chemistry> chemistry;
  std::shared_ptr<std::vector<NeutralLoss>> losses;
  // Per residue letter: the residue it stands for (a variant letter's), its standard losses,
  // its modifications' (the variant's definition; the fixed ones its forms keep), and its
  // name in an immonium ion ("M[Oxidation]").
  char base[256] = {};
  std::vector<LossCarrier> letter_standard[256];
  std::vector<LossCarrier> letter_modified[256];
  std::vector<LossCarrier> letter_fixed[256];  // the fixed changes of a plain letter
  bool forms_keep_fixed[256] = {};
  std::string immonium_name[256];
  std::string fixed_names[256];  // "[Carbamidomethyl]" of the fixed changes, for brackets
  // The terminal groups in force: the fixed changes' losses, and the free acid's water.
  std::vector<LossCarrier> n_term, c_term;
  int16_t c_term_water = -1;
  // Every definition's sites, by id (the first definition of an id).
  std::map<std::string, std::vector<SiteLosses>> by_definition;
  // Per letter: the C O its immonium ion loses (13C O from a residue whose carbons a label
  // made 13C).
  double immonium_loss[256] = {};
  // Per element of the table: its name in mzPAF ("C", or "13C" for an isotope) and whether it
  // is an isotope other than the natural one.
  std::vector<std::string> element_name;
  std::vector<int> mass_number;  // 0 for the natural element
  std::vector<ptx::Diagnostic> warnings;
};
