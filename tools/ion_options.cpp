// The ion options of fragments and annotate.
#include "tools/ion_options.h"

#include <charconv>
#include <string>
#include <vector>

#include "common/text_conversion.h"
#include "tools/charges.h"
#include "tools/pxchem.h"
#include "tools/selection_check.h"

namespace pxchem {

// Turns the ion options into settings, gets the ion chemistry they apply to, and makes the texts
// of an ion's row. read_ion_options settles the loss choice, which process_ion_chemistry takes to
// decide whether warnings are printed. IonRowTexts then takes one ion a row and keeps its strings
// between calls, so that runs of rows for one fragment rebuild only the name.
const std::vector<OptionSpec> kIonOptions = {
    {"--losses", OptionKind::kValue},
    {"--max-losses", OptionKind::kValue},
    {"--immonium", OptionKind::kFlag},
    {"--precursor", OptionKind::kFlag},
};

int parse_max_charge(const std::string& text, const char* option) {
  const std::vector<int> charges = parse_charges(text, option);
  // The search for a comma or dash refuses lists and ranges by their form, so "3-3" fails even if
  // it parses to a single charge.
  if (charges.size() != 1 || text.find_first_of(",-") != std::string::npos) {
    throw UsageError(std::string(option) + " '" + printable_text(text) +
                     "': one whole number from 1, the highest fragment charge");
  }
  return charges[0];
}

// Without --losses or --max-losses the caller's values in *ions stay as they were, while immonium
// and precursor are overwritten either way. A UsageError may leave *ions partly filled.
void read_ion_options(const ParsedOptions& options, IonOptions* ions) {
  const std::string* losses = options.value("--losses");
  if (losses != nullptr) {
    if (*losses == "none") {
      ions->losses = LossChoice::kNone;
    } else if (*losses == "standard") {
      ions->losses = LossChoice::kStandard;
    } else if (*losses == "mods") {
      ions->losses = LossChoice::kModifications;
    } else if (*losses == "all") {
      ions->losses = LossChoice::kAll;
    } else {
      throw UsageError("--losses '" + printable_text(*losses) +
                       "': one of none, standard (H2O, NH3), mods (the modifications' own), all");
    }
  }
  const std::string* most = options.value("--max-losses");
  if (most != nullptr) {
    if (*most != "1" && *most != "2") {
      throw UsageError("--max-losses '" + printable_text(*most) + "': 1 or 2 losses an ion");
    }
    // Checked after the value, so a bad --max-losses is reported as such even when --losses is
    // missing too.
    if (losses == nullptr) throw UsageError("--max-losses needs --losses");
    ions->max_losses = *most == "1" ? 1 : 2;
  }
  ions->immonium = options.has("--immonium");
  ions->precursor = options.has("--precursor");
}

std::shared_ptr<const IonChemistry> process_ion_chemistry(const ptx::Plan& plan,
                                                          LossChoice losses) {
  std::shared_ptr<const ptx::Chemistry> chemistry = ptx::default_chemistry();
  if (chemistry == nullptr) throw InputError("the chemistry could not be built");
  std::shared_ptr<const IonChemistry> ions = ion_chemistry(chemistry, plan);
  if (losses == LossChoice::kModifications || losses == LossChoice::kAll) {
    std::vector<std::string> warnings;
    for (const ptx::Diagnostic& d : ion_chemistry_warnings(*ions)) warnings.push_back(d.message);
    print_warnings(warnings);
  }
  return ions;
}

// A fragment's ion, type and number depend only on its type and number, not on the series, so one
// object may serve several series in turn. Charge and loss are left out of the comparison because
// they change only the name.
void IonRowTexts::take(const IonSeries& series, const TheoreticalIon& ion) {
  // Consecutive rows of one fragment (its charges and losses) share its ion, type and number.
  const bool same = has_last_ && ion.kind == IonKind::kFragment &&
                    last_kind_ == IonKind::kFragment && last_type_ == ion.type &&
                    last_number_ == ion.number;
  if (!same) {
    switch (ion.kind) {
      case IonKind::kFragment: {
        type.assign(1, static_cast<char>(ion.type));
        char digits[16];
        const char* end = std::to_chars(digits, digits + sizeof digits, ion.number).ptr;
        this->ion.assign(type);
        this->ion.append(digits, static_cast<size_t>(end - digits));
        number = ion.number;
        break;
      }
      case IonKind::kImmonium:
        type.assign(1, 'I');
        this->ion.assign("I");
        // The two lists run in parallel: each entry whose number matches adds the first character
        // of its text, so a match on "Y" gives "IY".
        for (size_t i = 0; i < series.immonium_numbers.size(); ++i) {
          if (series.immonium_numbers[i] == ion.number) this->ion += series.immonium[i][0];
        }
        number = ion.number;
        break;
      case IonKind::kPrecursor:
        type.assign(1, 'p');
        this->ion.assign("p");
        number = 0;
        break;
    }
    // Guards the first call: the initial fields would otherwise match a b fragment numbered 0 and
    // leave its texts empty.
    has_last_ = true;
    last_kind_ = ion.kind;
    last_type_ = ion.type;
    last_number_ = ion.number;
  }
  if (ion.kind == IonKind::kFragment && ion.loss[0] < 0) {
    // A fragment without a loss: its ion, and its charge above 1.
    name.assign(this->ion);
    // Fragment b3 is named "b3" at charge 1 and "b3^2" at charge 2.
    if (ion.charge != 1) {
      char digits[16];
      digits[0] = '^';
      const char* end = std::to_chars(digits + 1, digits + sizeof digits, ion.charge).ptr;
      name.append(digits, static_cast<size_t>(end - digits));
    }
    return;
  }
  // The name still holds the previous row's text here, so it is emptied before the new one is
  // appended.
  name.clear();
  append_ion_name(series, ion, &name);
}

}  // namespace pxchem
