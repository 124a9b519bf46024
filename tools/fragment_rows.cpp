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
  std::memcpy(at, text, kBlock);  // most sequences' fields
  for (size_t i = kBlock; i < length; i += kBlock) std::memcpy(at + i, text + i, kBlock);
  return at + length;
}

}  // namespace

// The six types in the order of the kept columns.
constexpr IonType kTypes[] = {IonType::a, IonType::b, IonType::c,
                              IonType::x, IonType::y, IonType::z};

FragmentRows::FragmentRows(Output& out, RowFormat format)
    : out_(out), tsv_(format == RowFormat::kTsv) {
  for (int z = 0; z < kKept; ++z) make_digits(z, &charges_[z]);
  fragments_.resize(6 * kKept);
  for (int t = 0; t < 6; ++t) {
    for (int n = 0; n < kKept; ++n) make_columns(kTypes[t], n, &fragments_[t * kKept + n]);
  }
}

void FragmentRows::make_digits(long long v, Digits* digits) {
  digits->length =
      static_cast<size_t>(std::to_chars(digits->text, digits->text + kBlock, v).ptr - digits->text);
}

void FragmentRows::make_columns(IonType type, int number, FragmentColumns* columns) const {
  Digits digits;
  make_digits(number, &digits);
  Digits& ion = columns->ion;
  ion.text[0] = static_cast<char>(type);
  std::memcpy(ion.text + 1, digits.text, digits.length);  // an int's: 11 at most
  ion.length = 1 + digits.length;
  char* at = columns->columns;
  std::memcpy(at, ion.text, ion.length);
  at += ion.length;
  *at++ = '\t';
  if (tsv_) {
    *at++ = static_cast<char>(type);
    *at++ = '\t';
    std::memcpy(at, digits.text, digits.length);
    at += digits.length;
    *at++ = '\t';
  }
  columns->length = static_cast<size_t>(at - columns->columns);
}

const FragmentRows::FragmentColumns* FragmentRows::columns_of(const TheoreticalIon& ion) {
  if (ion.number >= 0 && ion.number < kKept) {
    for (int t = 0; t < 6; ++t) {
      if (kTypes[t] == ion.type) return &fragments_[t * kKept + ion.number];
    }
  }
  make_columns(ion.type, ion.number, &other_);
  return &other_;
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
  const FragmentColumns* fragment = nullptr;
  IonType held_type = IonType::b;
  int held_number = 0;
  Digits other_charge;  // the digits of a charge from kKept
  for (const TheoreticalIon& ion : series.ions) {
    if (ion.kind != IonKind::kFragment) {
      fragment = nullptr;
      write_other(series, ion);
      continue;
    }
    if (fragment == nullptr || ion.type != held_type || ion.number != held_number) {
      fragment = columns_of(ion);
      held_type = ion.type;
      held_number = ion.number;
    }
    const Digits* charge = &other_charge;
    if (ion.charge >= 0 && ion.charge < kKept) {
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
    std::memcpy(at, fragment->columns, kBlock);
    at += fragment->length;
    std::memcpy(at, charge->text, kBlock);
    at += charge->length;
    *at++ = '\t';
    at = put_fixed10(at, ion.mz);
    *at++ = '\t';
    if (plain) {
      std::memcpy(at, fragment->ion.text, kBlock);
      at += fragment->ion.length;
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
