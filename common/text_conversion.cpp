// The narrow/wide and UTF-8 conversions, each with its rule for what it cannot convert.
#include "common/text_conversion.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "common/fatal_error.h"

std::string narrow_text(const std::wstring& text) {
  // wcrtomb reports an unconvertible character through errno; a later fatal message must show
  // the error number of what failed before, not this conversion's.
  const CErrnoGuard keep_errno;
  std::string out;
  out.reserve(text.size());
  std::mbstate_t state{};
  char buffer[MB_LEN_MAX];
  for (wchar_t c : text) {
    const size_t n = std::wcrtomb(buffer, c, &state);
    if (n == static_cast<size_t>(-1)) {
      out.push_back('?');
      state = std::mbstate_t{};
    } else {
      out.append(buffer, n);
    }
  }
  return out;
}

std::string narrow_name(const wchar_t* name) {
  std::string narrow;
  if (name == nullptr) return narrow;
  const CErrnoGuard keep_errno;
  std::mbstate_t state{};
  char buffer[MB_LEN_MAX];
  for (const wchar_t* p = name; *p != L'\0'; ++p) {
    const size_t n = std::wcrtomb(buffer, *p, &state);
    if (n != static_cast<size_t>(-1)) {
      narrow.append(buffer, n);
    } else {
      // The inverse of widen_name for a byte the locale could not convert.
      narrow.push_back(*p >= 0 && *p < 256 ? static_cast<char>(*p) : '?');
      state = std::mbstate_t{};
    }
  }
  return narrow;
}

std::wstring widen_name(const char* name) {
  std::wstring wide;
  if (name == nullptr) return wide;
  const CErrnoGuard keep_errno;
  std::mbstate_t state{};
  const char* p = name;
  const char* end = name + std::strlen(name);
  while (p < end) {
    wchar_t c = 0;
    const size_t n = std::mbrtowc(&c, p, static_cast<size_t>(end - p), &state);
    if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2) || n == 0) {
      // A byte the locale cannot convert stands for its own code.
      wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
      state = std::mbstate_t{};
      ++p;
    } else {
      wide.push_back(c);
      p += n;
    }
  }
  return wide;
}

std::string utf8_from_wide(const wchar_t* text) {
  std::string out;
  if (text == nullptr) return out;
  for (const wchar_t* p = text; *p != L'\0'; ++p) {
    uint32_t code = static_cast<uint32_t>(*p);
    if (sizeof(wchar_t) == 2 && code >= 0xD800 && code < 0xDC00 && p[1] >= 0xDC00 &&
        p[1] < 0xE000) {
      code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<uint32_t>(*++p) - 0xDC00);
    }
    if (code > 0x10FFFF) code = 0xFFFD;
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | code >> 6);
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | code >> 12);
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | code >> 18);
      out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

std::wstring wide_from_utf8(const char* text) {
  std::wstring out;
  if (text == nullptr) return out;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    const uint32_t lead = *p;
    // The sequence's length from its lead byte (0: not a lead byte), and its smallest code.
    const int length = lead < 0x80             ? 1
                       : (lead & 0xE0) == 0xC0 ? 2
                       : (lead & 0xF0) == 0xE0 ? 3
                       : (lead & 0xF8) == 0xF0 ? 4
                                               : 0;
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    uint32_t code = length <= 1 ? lead : lead & (0x7Fu >> length);
    int i = 1;
    // A continuation byte is never NUL, so this stops at the end of the text.
    while (i < length && (p[i] & 0xC0) == 0x80) code = code << 6 | (p[i++] & 0x3Fu);
    if (length == 0 || i < length || code < least[length] || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF)) {
      out += static_cast<wchar_t>(0xFFFD);
      ++p;
      continue;
    }
    if (sizeof(wchar_t) == 2 && code > 0xFFFF) {
      out += static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out += static_cast<wchar_t>(code);
    }
    p += length;
  }
  return out;
}

std::string printable_text(const char* text, size_t length) {
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

std::string printable_text(const std::string& text) {
  return printable_text(text.data(), text.size());
}
