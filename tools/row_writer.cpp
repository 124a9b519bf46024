// Writing a command's rows as text, tab-separated values or JSON.
#include "tools/row_writer.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace pxchem {

// Takes a row's fields one by one in column order and sends them to the Output as text, TSV or
// JSON. A field method, encoded apart, asks skipped first, then formats the value and hands it to
// put; fixed and integer bypass put for text and TSV. column_ and shown_ track the place in the
// row until end_row resets them. JSON fields gather in row_ until end_row writes it; finish comes
// once, after the last row.
RowWriter::RowWriter(Output& out, RowFormat format, std::vector<Column> columns,
                     bool text_header, JsonLayout layout)
    : out_(out), format_(format), columns_(std::move(columns)), layout_(layout) {
  if (format_ == RowFormat::kJson) {
    if (layout_ == JsonLayout::kIndented) out_.write("[");
    return;
  }
  if (format_ == RowFormat::kText && !text_header) return;
  std::string header;
  for (const Column& column : columns_) {
    if (format_ == RowFormat::kText && !column.in_text) continue;
    if (!header.empty()) header += '\t';
    header += column.name;
  }
  out_.write(header + "\n");
}

std::string RowWriter::encode_text(const char* text, size_t length) const {
  if (format_ == RowFormat::kJson) return json_string(std::string(text, length).c_str());
  return tsv_field(text, length);
}

// On true the column is already passed, so the caller must return at once; on false column_ still
// stands at the field's column. The index is not checked: a row may hold no more fields than there
// are columns.
bool RowWriter::skipped() {
  if (format_ != RowFormat::kText || columns_[column_].in_text) return false;
  ++column_;
  return true;
}

void RowWriter::letters(const char* text, size_t length) {
  if (skipped()) return;
  if (format_ == RowFormat::kJson) {
    std::string quoted;
    quoted.reserve(length + 2);
    quoted += '"';
    quoted.append(text, length);
    quoted += '"';
    encoded(quoted);
  } else {
    put(text, length);
  }
}

void RowWriter::word(const std::string& text) {
  if (skipped()) return;
  if (format_ == RowFormat::kJson) {
    encoded(json_string(text.c_str()));
  } else {
    put(text.data(), text.size());
  }
}

void RowWriter::fixed(double v) {
  if (skipped()) return;
  if (format_ == RowFormat::kJson) {
    encoded(json_number(v));
    return;
  }
  // Formatted in place, in the output buffer.
  ++column_;
  // One byte more than the number needs, for the tab. column_ and shown_ are advanced here because
  // put is not called.
  char* at = out_.room(kMaxFixedText + 1);
  if (shown_++ > 0) *at++ = '\t';
  out_.commit(put_fixed10(at, v));
}

void RowWriter::rounded(double v, int places) {
  if (skipped()) return;
  char text[kMaxFixedText];
  const int n = std::snprintf(text, sizeof text, "%.*f", places, v);
  if (format_ == RowFormat::kJson) {
    // Read back from the rounded text, so 5.678 at 2 places is 5.68 in JSON too.
    encoded(json_number(std::strtod(text, nullptr)));
    return;
  }
  put(text, n > 0 ? static_cast<size_t>(n) : 0);
}

void RowWriter::scientific(double v) {
  if (skipped()) return;
  if (format_ == RowFormat::kJson) {
    encoded(json_number(v));
    return;
  }
  char text[kMaxScientificText];
  put(text, static_cast<size_t>(put_scientific10(text, v) - text));
}

void RowWriter::integer(long long v) {
  if (skipped()) return;
  if (format_ == RowFormat::kJson) {
    char text[24];
    put(text, static_cast<size_t>(std::to_chars(text, text + sizeof text, v).ptr - text));
    return;
  }
  ++column_;
  char* at = out_.room(25);
  if (shown_++ > 0) *at++ = '\t';
  out_.commit(std::to_chars(at, at + 24, v).ptr);
}

void RowWriter::put(const char* field, size_t length) {
  const Column& column = columns_[column_++];
  if (format_ == RowFormat::kJson) {
    row_ += shown_ == 0 ? "{\"" : ", \"";
    row_ += column.name;
    row_ += "\": ";
    row_.append(field, length);
    ++shown_;
    return;
  }
  // encoded does not ask skipped, so a hidden column's field can arrive here; column_ has moved
  // past it above, and shown_ stays, so no stray tab follows.
  if (format_ == RowFormat::kText && !column.in_text) return;
  // Text and TSV rows go straight into the output buffer: a row of fields needs no row of its
  // own (fragments writes millions of them).
  if (length + 1 <= out_.capacity()) {
    char* at = out_.room(length + 1);
    if (shown_ > 0) *at++ = '\t';
    std::memcpy(at, field, length);
    out_.commit(at + length);
  } else {
    if (shown_ > 0) out_.write("\t", 1);
    out_.write(field, length);
  }
  ++shown_;
}

void RowWriter::end_row() {
  if (format_ == RowFormat::kJson) {
    const bool indented = layout_ == JsonLayout::kIndented;
    // The separator goes before a row, as only the next row shows that one is needed; the compact
    // form's opening bracket also waits for the first row.
    out_.write(first_row_ ? (indented ? "\n  " : "[") : (indented ? ",\n  " : ",\n "));
    row_ += '}';
    out_.write(row_);
    row_.clear();
  } else {
    char* at = out_.room(1);
    *at++ = '\n';
    out_.commit(at);
  }
  first_row_ = false;
  column_ = 0;
  shown_ = 0;
}

void RowWriter::finish() {
  if (format_ != RowFormat::kJson) return;
  if (layout_ == JsonLayout::kIndented) {
    // The constructor already wrote this form's "["; the compact form, with no rows, has written
    // nothing and needs both brackets.
    out_.write(first_row_ ? "]\n" : "\n]\n");
  } else {
    out_.write(first_row_ ? "[]\n" : "]\n");
  }
}

}  // namespace pxchem
