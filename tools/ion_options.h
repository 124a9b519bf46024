// The ion options fragments and annotate share (--losses, --max-losses, --immonium,
// --precursor, --max-charge), the ion chemistry of the process chemistry, and the texts of an
// ion's row.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chemistry/chemistry.h"
#include "peptide/ion_series.h"
#include "tools/options.h"

namespace pxchem {

// The specs of the shared ion options.
extern const std::vector<OptionSpec> kIonOptions;

// --max-charge Z: one whole number from 1 (a UsageError naming option otherwise).
int parse_max_charge(const std::string& text, const char* option);

// --losses none|standard|mods|all, --max-losses 1|2, --immonium and --precursor into *ions.
void read_ion_options(const ParsedOptions& options, IonOptions* ions);

// The ion chemistry of the process chemistry loaded with the selection whose plan is given.
// Prints the faults of the definitions' neutralLoss formulas as warnings when the losses of
// modifications are asked for.
std::shared_ptr<const IonChemistry> process_ion_chemistry(const ptx::Plan& plan,
                                                          LossChoice losses);

// The columns of an ion's row: ion ("b3", "IY", "p"), type ("b", "I", "p"), number (the
// residue's place for an immonium ion, 0 for the precursor) and its mzPAF name.
class IonRowTexts {
 public:
  std::string ion, type, name;
  long long number = 0;
  void take(const IonSeries& series, const TheoreticalIon& ion);

 private:
  bool has_last_ = false;
  IonKind last_kind_ = IonKind::kFragment;
  IonType last_type_ = IonType::b;
  int last_number_ = 0;
};

}  // namespace pxchem
