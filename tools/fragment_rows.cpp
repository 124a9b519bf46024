// The text and --tsv rows of pxchem fragments.
#include "tools/fragment_rows.h"

#include <charconv>
#include <cstring>

namespace pxchem {

namespace {

// Bytes that a copy in blocks may write past the end of its text, and that each text it copies
// keeps readable past its own.
constexpr size_t kBlock = 16;

// Copies length bytes of text, readable kBlock bytes past them, to at, which has kBlock bytes
// of room past them; returns their end.
char* put_blocks(char* at, const char* text, size_t length) {
  for (size_t i = 0; i < length; i += kBlock) std::memcpy(at + i, text + i, kBlock);
  return at + length;
}

// The digits of v at at, before end (room for 20 digits and a sign); returns their end. Ion
// numbers and charges are mostly below 100.
char* put_number(char* at, char* end, long long v) {
  if (v >= 0 && v < 10) {
    *at = static_cast<char>('0' + v);
    return at + 1;
  }
  if (v >= 10 && v < 100) {
    at[0] = static_cast<char>('0' + v / 10);
    at[1] = static_cast<char>('0' + v % 10);
    return at + 2;
  }
  return std::to_chars(at, end, v).ptr;
}

}  // namespace

void FragmentRows::start_fragment(const TheoreticalIon& ion) {
  const char type = static_cast<char>(ion.type);
  // An int's digits: 11 at most, within the 32 and the 48.
  ion_[0] = type;
  ion_length_ = static_cast<size_t>(put_number(ion_ + 1, ion_ + 1 + 12, ion.number) - ion_);
  char* at = columns_;
  std::memcpy(at, ion_, kBlock);  // the ion's 12 at most
  at += ion_length_;
  *at++ = '\t';
  if (tsv_) {
    *at++ = type;
    *at++ = '\t';
    at = put_number(at, at + 12, ion.number);
    *at++ = '\t';
  }
  columns_length_ = static_cast<size_t>(at - columns_);
}

char* FragmentRows::start_row(size_t n) {
  in_place_ = n <= out_.capacity();
  if (in_place_) return out_.room(n);
  long_.resize(n);
  return &long_[0];
}

void FragmentRows::finish_row(char* end) {
  if (in_place_) {
    out_.commit(end);
  } else {
    out_.write(long_.data(), static_cast<size_t>(end - long_.data()));
  }
}

void FragmentRows::write_other(const IonSeries& series, const TheoreticalIon& ion) {
  const bool immonium = ion.kind == IonKind::kImmonium;
  row_.assign(sequence_, 0, sequence_length_);
  row_ += immonium ? 'I' : 'p';
  if (immonium) {
    // The residue's letter of each entry of its place (one for each distinct form).
    for (size_t i = 0; i < series.immonium_numbers.size(); ++i) {
      if (series.immonium_numbers[i] == ion.number) row_ += series.immonium[i][0];
    }
  }
  row_ += '\t';
  char digits[24];
  if (tsv_) {
    row_ += immonium ? 'I' : 'p';
    row_ += '\t';
    row_.append(digits, put_number(digits, digits + sizeof digits, immonium ? ion.number : 0));
    row_ += '\t';
  }
  row_.append(digits, put_number(digits, digits + sizeof digits, ion.charge));
  row_ += '\t';
  char mz[kMaxFixedText];
  row_.append(mz, put_fixed10(mz, ion.mz));
  row_ += '\t';
  append_ion_name(series, ion, &row_);
  row_ += '\n';
  char* const start = start_row(row_.size());
  std::memcpy(start, row_.data(), row_.size());
  finish_row(start + row_.size());
}

void FragmentRows::write(const std::string& sequence, const IonSeries& series) {
  sequence_.assign(sequence);
  sequence_ += '\t';
  sequence_length_ = sequence_.size();
  sequence_.append(kBlock, '\0');
  // Consecutive rows of one fragment (its charges and losses) share its ion columns.
  bool fragment_held = false;
  IonType held_type = IonType::b;
  int held_number = 0;
  // The charge's digits, made again when it changes: an int's, 11 at most.
  char charge[kBlock] = {};
  size_t charge_length = 0;
  int held_charge = 0;
  for (const TheoreticalIon& ion : series.ions) {
    if (ion.kind != IonKind::kFragment) {
      fragment_held = false;
      write_other(series, ion);
      continue;
    }
    if (!fragment_held || ion.type != held_type || ion.number != held_number) {
      start_fragment(ion);
      fragment_held = true;
      held_type = ion.type;
      held_number = ion.number;
    }
    if (charge_length == 0 || ion.charge != held_charge) {
      charge_length = static_cast<size_t>(put_number(charge, charge + 12, ion.charge) - charge);
      held_charge = ion.charge;
    }
    // A fragment without a loss is named by its ion, and its charge above 1.
    const bool plain = ion.loss[0] < 0;
    if (!plain) {
      name_.clear();
      append_ion_name(series, ion, &name_);
    }
    const size_t name_length = plain ? ion_length_ + 1 + charge_length : name_.size();
    // Each piece may be written a block past its end.
    char* at = start_row(sequence_length_ + columns_length_ + charge_length + 1 + kMaxFixedText +
                         1 + name_length + 1 + kBlock);
    at = put_blocks(at, sequence_.data(), sequence_length_);
    std::memcpy(at, columns_, 2 * kBlock);  // 27 bytes at most
    at += columns_length_;
    std::memcpy(at, charge, kBlock);
    at += charge_length;
    *at++ = '\t';
    at = put_fixed10(at, ion.mz);
    *at++ = '\t';
    if (plain) {
      std::memcpy(at, ion_, kBlock);
      at += ion_length_;
      if (ion.charge != 1) {
        *at++ = '^';
        std::memcpy(at, charge, kBlock);
        at += charge_length;
      }
    } else {
      std::memcpy(at, name_.data(), name_.size());
      at += name_.size();
    }
    *at++ = '\n';
    finish_row(at);
  }
}

}  // namespace pxchem
