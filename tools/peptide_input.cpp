// Sequences from the command line or a file, for peptide and fragments.
#include "tools/peptide_input.h"

#include "tools/error_text.h"
#include "tools/input_hints.h"
#include "tools/pxchem.h"

namespace pxchem {

// Requires exactly one source and settles that before opening a file, so a usage mistake is
// reported even when the named file cannot be read.
PeptideInput::PeptideInput(const ParsedOptions& options, const char* command) {
  const std::string* file = options.value("--file");
  if (file != nullptr && !options.operands.empty()) {
    throw UsageError(std::string(command) + " takes sequences or --file, not both");
  }
  if (file == nullptr && options.operands.empty()) {
    throw UsageError(std::string(command) + " needs a sequence or --file");
  }
  if (file != nullptr) {
    from_file_ = true;
    file_ = std::make_unique<InputLines>(*file);
    sequences_ = file_->lines();
  } else {
    for (const std::string& operand : options.operands) {
      // The Line is built on the operand's own characters, so options must outlive this object.
      sequences_.push_back(Line{const_cast<char*>(operand.c_str()), operand.size()});
    }
  }
}

std::string PeptideInput::where(size_t i) const {
  const Line& line = sequences_[i];
  return from_file_ ? "line " + std::to_string(i + 1)
                    : "sequence '" + printable_text(line.text, line.length) + "'";
}

void PeptideInput::refuse(size_t i, const PeptideError& error) const {
  const Line& line = sequences_[i];
  const std::string where = this->where(i);
  // An empty sequence has no character at error.offset, so it leaves before the offset is used for
  // the hint or the position.
  if (error.status == PeptideStatus::kEmptySequence) {
    throw InputError(where + ": empty sequence");
  }
  // A letter that is no residue gets pxchem's hint (a lower-case one names a modified residue).
  const std::string hint = error.status == PeptideStatus::kUnknownResidue
                               ? residue_letter_hint(line.text[error.offset])
                               : std::string();
  // error.offset counts from 0: offset 3 is shown as position 4.
  throw InputError(where + ": position " + std::to_string(error.offset + 1) + ": " +
                   error.message + hint);
}

std::string tsv_field(const char* text, size_t length) {
  std::string out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    switch (text[i]) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      // Without doubling, a backslash followed by t in the input would come out the same as an
      // escaped tab.
      case '\\': out += "\\\\"; break;
      default: out += text[i];
    }
  }
  return out;
}

}  // namespace pxchem
