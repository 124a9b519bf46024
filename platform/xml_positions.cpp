// Where a parse error lies, in characters of the file as written.
#include "platform/xml_positions.h"

#include <cstdint>

namespace {

// One character of text in encoding at *at (advanced past it): its code point, or -1 for a
// code unit that pugixml drops on conversion (an unpaired surrogate). UTF-8 is taken byte by
// byte, as pugixml takes it without conversion: continuation bytes are -2.
long next_character(const std::string& text, pugi::xml_encoding encoding, size_t* at) {
  const auto byte = [&text](size_t i) {
    return static_cast<unsigned long>(static_cast<unsigned char>(text[i]));
  };
  const size_t i = *at;
  switch (encoding) {
    case pugi::encoding_utf16_le:
    case pugi::encoding_utf16_be: {
      const bool le = encoding == pugi::encoding_utf16_le;
      const auto unit = [&](size_t k) {
        return le ? byte(k) | byte(k + 1) << 8 : byte(k) << 8 | byte(k + 1);
      };
      if (i + 1 >= text.size()) {
        *at = text.size();
        return -1;
      }
      const unsigned long lead = unit(i);
      *at = i + 2;
      if (lead < 0xD800 || lead >= 0xE000) return static_cast<long>(lead);
      if (lead < 0xDC00 && i + 3 < text.size()) {
        const unsigned long trail = unit(i + 2);
        if (trail >= 0xDC00 && trail < 0xE000) {
          *at = i + 4;
          return static_cast<long>(0x10000 + ((lead - 0xD800) << 10) + (trail - 0xDC00));
        }
      }
      return -1;
    }
    case pugi::encoding_utf32_le:
    case pugi::encoding_utf32_be: {
      if (i + 3 >= text.size()) {
        *at = text.size();
        return -1;
      }
      *at = i + 4;
      if (encoding == pugi::encoding_utf32_le) {
        return static_cast<long>(byte(i) | byte(i + 1) << 8 | byte(i + 2) << 16 |
                                 byte(i + 3) << 24);
      }
      return static_cast<long>(byte(i) << 24 | byte(i + 1) << 16 | byte(i + 2) << 8 | byte(i + 3));
    }
    case pugi::encoding_latin1:
      *at = i + 1;
      return static_cast<long>(byte(i));
    default:
      *at = i + 1;
      return (byte(i) & 0xC0) == 0x80 ? -2 : static_cast<long>(byte(i));
  }
}

// How many bytes pugixml's UTF-8 copy of the text gives a character.
size_t converted_length(long c, pugi::xml_encoding encoding) {
  if (c == -1) return 0;
  if (encoding != pugi::encoding_latin1 && encoding != pugi::encoding_utf16_le &&
      encoding != pugi::encoding_utf16_be && encoding != pugi::encoding_utf32_le &&
      encoding != pugi::encoding_utf32_be) {
    return 1;  // UTF-8: byte for byte
  }
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

}  // namespace

CXmlParseError parse_error_at(const std::string& text, const pugi::xml_parse_result& result) {
  CXmlParseError record;
  record.errorCode = E_FAIL;
  record.reason = pugi::as_wide(result.description());
  if (result.status == pugi::status_file_not_found || result.status == pugi::status_io_error ||
      result.status == pugi::status_out_of_memory) {
    return record;
  }
  int32_t line = 1;
  int32_t linepos = 1;
  const size_t offset = result.offset > 0 ? static_cast<size_t>(result.offset) : 0;
  size_t at = 0;
  size_t converted = 0;
  // A byte-order mark is in pugixml's copy but is no character of the first line.
  if (result.encoding == pugi::encoding_utf8 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    at = converted = 3;
  }
  while (at < text.size() && converted < offset) {
    const size_t start = at;
    const long c = next_character(text, result.encoding, &at);
    converted += converted_length(c, result.encoding);
    if (start == 0 && c == 0xFEFF) continue;
    if (c == '\n') {
      if (line < INT32_MAX) ++line;
      linepos = 1;
    } else if (c >= 0 && linepos < INT32_MAX) {
      ++linepos;
    }
  }
  record.line = line;
  record.linepos = linepos;
  return record;
}
