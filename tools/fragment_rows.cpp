// The text and --tsv rows of pxchem fragments.
#include "tools/fragment_rows.h"

#include <charconv>
#include <cstring>

namespace pxchem {

namespace {

constexpr size_t kBlock = FragmentRows::kBlock;

// The longest fields of a fragment's row but the sequence: an ion ("b" and an int's 11 digits
// at most), the ion's columns (ion, type and number, with their tabs), a charge.
constexpr size_t kMostIon = 12;
constexpr size_t kMostColumns = kMostIon + 1 + 2 + 11 + 1;
constexpr size_t kMostCharge = 11;

// Copies length bytes of text, readable kBlock bytes past them, to at, which has kBlock bytes
// of room past them; returns their end.
char* put_blocks(char* at, const char* text, size_t length) {
  for (size_t i = 0; i < length; i += kBlock) std::memcpy(at + i, text + i, kBlock);
  return at + length;
}

}  // namespace

FragmentRows::FragmentRows(Output& out, RowFormat format)
    : out_(out), tsv_(format == RowFormat::kTsv) {
  for (int z = 0; z < kChargesKept; ++z) make_digits(z, &charges_[z]);
}

void FragmentRows::make_digits(long long v, Digits* digits) {
  digits->length =
      static_cast<size_t>(std::to_chars(digits->text, digits->text + kBlock, v).ptr - digits->text);
}

void FragmentRows::start_fragment(const TheoreticalIon& ion) {
  const char type = static_cast<char>(ion.type);
  ion_.text[0] = type;
  if (ion.number >= 0 && ion.number < kChargesKept) {
    std::memcpy(ion_.text + 1, charges_[ion.number].text, kMostIon - 1);
    ion_.length = 1 + charges_[ion.number].length;
  } else {
    ion_.length = static_cast<size_t>(
        std::to_chars(ion_.text + 1, ion_.text + kMostIon, ion.number).ptr - ion_.text);
  }
  char* at = columns_;
  std::memcpy(at, ion_.text, kMostIon);
  at += ion_.length;
  *at++ = '\t';
  if (tsv_) {
    *at++ = type;
    *at++ = '\t';
    std::memcpy(at, ion_.text + 1, kMostIon - 1);  // the number
    at += ion_.length - 1;
    *at++ = '\t';
  }
  columns_length_ = static_cast<size_t>(at - columns_);
}

char* FragmentRows::start_row(size_t n) {
  n += kBlock;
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
  Digits digits;
  if (tsv_) {
    row_ += immonium ? 'I' : 'p';
    row_ += '\t';
    make_digits(immonium ? ion.number : 0, &digits);
    row_.append(digits.text, digits.length);
    row_ += '\t';
  }
  make_digits(ion.charge, &digits);
  row_.append(digits.text, digits.length);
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
  // The most a plain fragment's row takes: its name is its ion, '^' and the charge.
  const size_t most_plain = sequence_length_ + kMostColumns + kMostCharge + 1 + kMaxFixedText + 1 +
                            kMostIon + 1 + kMostCharge + 1;
  // Consecutive rows of one fragment (its charges and losses) share its ion columns.
  bool fragment_held = false;
  IonType held_type = IonType::b;
  int held_number = 0;
  Digits other_charge;  // the digits of a charge from kChargesKept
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
    const Digits* charge = &other_charge;
    if (ion.charge >= 0 && ion.charge < kChargesKept) {
      charge = &charges_[ion.charge];
    } else {
      make_digits(ion.charge, &other_charge);
    }
    // A fragment without a loss is named by its ion, and its charge above 1.
    const bool plain = ion.loss[0] < 0;
    if (!plain) {
      name_.clear();
      append_ion_name(series, ion, &name_);
    }
    char* at = start_row(plain ? most_plain
                               : sequence_length_ + kMostColumns + kMostCharge + 1 +
                                     kMaxFixedText + 1 + name_.size() + 1);
    at = put_blocks(at, sequence_.data(), sequence_length_);
    std::memcpy(at, columns_, kBlock);
    at += columns_length_;
    std::memcpy(at, charge->text, kBlock);
    at += charge->length;
    *at++ = '\t';
    at = put_fixed10(at, ion.mz);
    *at++ = '\t';
    if (plain) {
      std::memcpy(at, ion_.text, kBlock);
      at += ion_.length;
      if (ion.charge != 1) {
        *at++ = '^';
        std::memcpy(at, charge->text, kBlock);
        at += charge->length;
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
