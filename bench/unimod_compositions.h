// The Unimod-style compositions the formula benchmarks weigh: every residue of the residue
// reference combined with every reference modification, the distinct sums of 4 to 6 terms, in
// the order first met. Deterministic; needs no element table.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "formula/formula.h"
#include "shipped/reference_tables.h"

namespace bench_compositions {

// The residues of the residue reference, 'o' included.
inline std::vector<const shipped::Residue*> reference_residues() {
  std::vector<const shipped::Residue*> out;
  for (const shipped::Residue& r : shipped::kResidues) out.push_back(&r);
  out.push_back(&shipped::kHomoserineLactone);
  return out;
}

inline int term_count(const char* formula) {
  int terms = 0, chars = 0;
  measure_formula(formula, &terms, &chars);
  return terms;
}

inline std::vector<std::string> compositions() {
  std::set<std::string> seen;
  std::vector<std::string> out;
  for (const shipped::Residue* r : reference_residues()) {
    for (const shipped::ReferenceModification& m : shipped::kReferenceModifications) {
      const std::string sum = combine_formulas(r->formula, m.formula);
      const int n = term_count(sum.c_str());
      if (n >= 4 && n <= 6 && seen.insert(sum).second) out.push_back(sum);
    }
  }
  return out;
}

}  // namespace bench_compositions
