// The library's messages as plain text on standard error.
#include "tools/error_text.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#if __has_include(<stdio_ext.h>)
#include <stdio_ext.h>
#define PXCHEM_HAVE_FPURGE 1
#endif

#include "common/fatal_error.h"

namespace pxchem {

namespace {

// The markup that the library's messages use; any other <...> is text.
bool is_markup_tag(const std::string& name) {
  static const char* const kTags[] = {"a",  "b",  "br", "code", "div", "em",  "font", "h1", "h2",
                                      "h3", "h4", "hr", "i",    "p",   "pre", "span", "strong",
                                      "tt", "u",  nullptr};
  for (int i = 0; kTags[i] != nullptr; ++i) {
    if (name == kTags[i]) return true;
  }
  return false;
}

void append_utf8(std::string& out, unsigned long code) {
  if (code == 0 || code > 0x10FFFF) {
    out += '?';
  } else if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// At '&': the decoded reference and its length, or 0 when the text is no reference.
size_t decode_reference(const char* p, std::string& out) {
  static const struct {
    const char* name;
    char value;
  } kNamed[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''},
                {"nbsp", ' '}, {nullptr, 0}};
  const char* end = std::strchr(p, ';');
  if (end == nullptr || end - p > 12 || end == p + 1) return 0;
  const std::string body(p + 1, static_cast<size_t>(end - p - 1));
  if (body[0] == '#') {
    const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
    const std::string digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) return 0;
    unsigned long code = 0;
    for (char d : digits) {
      const int v = std::isdigit(static_cast<unsigned char>(d))    ? d - '0'
                    : hex && std::isxdigit(static_cast<unsigned char>(d)) ? (std::tolower(d) - 'a' + 10)
                                                                          : -1;
      if (v < 0) return 0;
      code = code * (hex ? 16 : 10) + static_cast<unsigned long>(v);
      if (code > 0x10FFFF) code = 0x110000;
    }
    append_utf8(out, code);
    return static_cast<size_t>(end - p + 1);
  }
  for (int i = 0; kNamed[i].name != nullptr; ++i) {
    if (body == kNamed[i].name) {
      out += kNamed[i].value;
      return static_cast<size_t>(end - p + 1);
    }
  }
  return 0;
}

}  // namespace

std::string plain_text(const char* html) {
  std::string text;
  for (const char* p = html; *p != '\0';) {
    if (*p == '<') {
      const char* close = std::strchr(p, '>');
      if (close != nullptr) {
        const char* q = p + 1;
        if (*q == '/') ++q;
        std::string name;
        while (q < close && std::isalnum(static_cast<unsigned char>(*q))) {
          name += static_cast<char>(std::tolower(static_cast<unsigned char>(*q)));
          ++q;
        }
        const bool tag_end = q == close || *q == ' ' || *q == '/';
        if (tag_end && is_markup_tag(name)) {
          if (name == "br" || name == "p" || name == "hr" || name == "div") text += '\n';
          p = close + 1;
          continue;
        }
      }
    } else if (*p == '&') {
      const size_t used = decode_reference(p, text);
      if (used != 0) {
        p += used;
        continue;
      }
    }
    text += *p++;
  }

  // Every line trimmed, blank ones dropped.
  std::string out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    size_t a = start, b = end;
    while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
    if (b > a) {
      if (!out.empty()) out += '\n';
      out.append(text, a, b - a);
    }
    start = end + 1;
  }
  return out;
}

namespace {
std::string& missing_configuration_note() {
  static std::string* const note = new std::string;  // never destroyed: a fatal exit may use it
  return *note;
}
}  // namespace

void set_missing_configuration_note(const std::string& note) { missing_configuration_note() = note; }

void write_error_plain(const char* text) {
#ifdef PXCHEM_HAVE_FPURGE
  // The tool writes its own results straight to the file descriptor; what waits in the stdio
  // stream is the library's diagnostic output, which the message below repeats.
  __fpurge(stdout);
#endif
  std::string plain = plain_text(text);
  if (!missing_configuration_note().empty() && plain.rfind("ERROR: Failed to open ", 0) == 0) {
    plain = missing_configuration_note();
  }
  std::string message = "pxchem: " + plain + "\n";
  std::fputs(message.c_str(), stderr);
  std::fflush(stderr);
}

void install_error_output() {
  static char stdout_buffer[1 << 16];
  std::setvbuf(stdout, stdout_buffer, _IOFBF, sizeof stdout_buffer);
  g_errorOutputHook = write_error_plain;
}

}  // namespace pxchem
