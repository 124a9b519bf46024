// The text and --tsv rows of pxchem fragments, made in place in the output buffer. They are
// the bytes RowWriter makes of the same fields (fragments_command.cpp names the columns and
// writes the header; --json rows stay RowWriter's): fragments writes millions of rows, and the
// general writer's work for each field was most of its time (bench/RESULTS.md).
//
// A sequence's field is made once and copied into each of its rows; a fragment's ion, type and
// number once for the rows of its charges and losses; a plain fragment's name is its ion and
// charge, the others' append_ion_name's; the m/z is put_fixed10's.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "peptide/ion_series.h"
#include "tools/options.h"
#include "tools/text_output.h"

namespace pxchem {

class FragmentRows {
 public:
  // format kText (sequence, ion, charge, mz, name) or kTsv (type and number after ion).
  FragmentRows(Output& out, RowFormat format);
  FragmentRows(const FragmentRows&) = delete;
  FragmentRows& operator=(const FragmentRows&) = delete;

  // The rows of series, in its order; sequence is the field of the sequence it is of (as
  // RowWriter::encode_text gives it).
  void write(const std::string& sequence, const IonSeries& series);

  // Texts are copied into rows in blocks of kBlock bytes: each keeps kBlock readable bytes past
  // its end, and a row's room kBlock bytes past the row.
  static constexpr size_t kBlock = 32;

 private:
  // A number's digits (an int's: 11 at most), padded for the copy in a block.
  struct Digits {
    char text[kBlock] = {};
    size_t length = 0;
  };
  static void make_digits(long long v, Digits* digits);
  // A fragment's ion column ("b3": a type's letter and the number) and its fields before the
  // charge ("b3\t", or "b3\tb\t3\t" in --tsv).
  struct FragmentColumns {
    Digits ion;
    char columns[kBlock] = {};
    size_t length = 0;
  };
  void make_columns(IonType type, int number, FragmentColumns* columns) const;
  // Those of ion: kept for the numbers below kKept, else made in other_.
  const FragmentColumns* columns_of(const TheoreticalIon& ion);
  // The row of an immonium or precursor ion, made whole in row_ (a few a sequence).
  void write_other(const IonSeries& series, const TheoreticalIon& ion);
  // Room for a row of at most n bytes and the block past it: in the output buffer, or in long_
  // when that is more than it holds; finish_row takes the row's end.
  char* start_row(size_t n);
  void finish_row(char* end);

  Output& out_;
  bool tsv_;
  std::string sequence_;  // the sequence's field and its tab, then a block of padding
  size_t sequence_length_ = 0;
  static constexpr int kKept = 64;
  std::vector<FragmentColumns> fragments_;  // each type's, by number, below kKept
  FragmentColumns other_;
  Digits charges_[kKept];  // the digits of the charges below kKept
  std::string name_;  // the name of a fragment with losses
  std::string row_;   // the row of an immonium or precursor ion
  std::string long_;  // a row longer than the output buffer
  bool in_place_ = true;
};

}  // namespace pxchem
