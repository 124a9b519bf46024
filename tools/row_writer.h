// The rows of a weighing command in the form the user chose: the command's own text, --tsv
// (a header, then one tab-separated row a line) or --json (an array of objects with the
// fields the header names). A command names its columns once and gives each row's fields once;
// the writer puts them in the chosen form.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/options.h"
#include "tools/text_output.h"

namespace pxchem {

// A column: its name (in the --tsv header, the JSON key) and whether the text form shows it.
struct Column {
  std::string name;
  bool in_text = true;
};

// How the JSON array is laid out: one object a line, indented, with the brackets on lines of
// their own ("[\n  {...},\n  {...}\n]\n"), or the brackets around the objects
// ("[{...},\n {...}]\n"). Both write "[]\n" for no rows.
enum class JsonLayout { kIndented, kCompact };

class RowWriter {
 public:
  // Writes the start: the header of the columns (--tsv, or the text form when text_header is
  // set: the columns it shows), or the opening bracket of an indented JSON array.
  RowWriter(Output& out, RowFormat format, std::vector<Column> columns, bool text_header,
            JsonLayout layout = JsonLayout::kIndented);
  RowWriter(const RowWriter&) = delete;
  RowWriter& operator=(const RowWriter&) = delete;

  // The fields of a row, in column order; end_row writes it.
  //
  // An input text (a sequence, a formula as given): as tsv_field writes it, or a JSON string
  // (of the bytes before its first NUL). encode_text gives that form once, for a text that
  // stands in many rows, and encoded takes it.
  void text(const char* text, size_t length) {
    if (!skipped()) encoded(encode_text(text, length));
  }
  std::string encode_text(const char* text, size_t length) const;
  void encoded(const std::string& field) { put(field.data(), field.size()); }
  // Bytes that no form escapes (residue letters, an accession of letters and digits, checked
  // by the caller): as they are, or a JSON string of them, with no copy made for the text
  // forms.
  void letters(const char* text, size_t length);
  // A text of pxchem's own making (a formula in the library's form, an ion's name): as it is,
  // or a JSON string.
  void word(const std::string& text);
  // A number: "%.10f" (fixed) or "%.10e" (scientific) as the text and --tsv show it, the
  // shortest text that reads back in JSON.
  void fixed(double v);
  void scientific(double v);
  void integer(long long v);
  // A number known to `places` decimals (an isoelectric point): "%.*f" in the text and --tsv,
  // the rounded value in JSON.
  void rounded(double v, int places);
  void end_row();

  // Writes the end of a JSON array; nothing for the other forms.
  void finish();

 private:
  // Takes the field of the next column, already in the chosen form.
  // True, moving past the field, when the plain text form does not show the next column:
  // a field no row prints is neither formatted nor encoded.
  bool skipped();
  void put(const char* field, size_t length);

  Output& out_;
  RowFormat format_;
  std::vector<Column> columns_;
  JsonLayout layout_;
  bool first_row_ = true;
  size_t column_ = 0;  // the column the next field is for
  size_t shown_ = 0;   // the fields of the row written so far
  std::string row_;    // the row being made, kept for its capacity
};

}  // namespace pxchem
