// Standard output and the number and JSON texts.
#include "tools/text_output.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pxchem {

char* put_fixed10(char* out, double v) {
  // std::to_chars with a precision rounds the exact binary value as printf does.
  const std::to_chars_result r =
      std::to_chars(out, out + kMaxFixedText, v, std::chars_format::fixed, 10);
  return r.ptr;
}

std::string fixed10(double v) {
  char text[kMaxFixedText];
  return std::string(text, put_fixed10(text, v));
}

std::string json_number(double v) {
  if (!std::isfinite(v)) return "null";
  char text[64];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, v);
  return std::string(text, r.ptr);
}

std::string json_string(const char* text) {
  if (text == nullptr) return "null";
  std::string out = "\"";
  for (const char* p = text; *p != '\0'; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
      out += escaped;
    }
  }
  out += '"';
  return out;
}

Output::Output() : buffer_(1 << 20), capacity_(buffer_.size()) {}

Output::~Output() { flush(); }

void Output::write(const char* text, size_t length) {
  while (length > 0) {
    if (used_ == capacity_) drain();
    const size_t n = length < capacity_ - used_ ? length : capacity_ - used_;
    std::memcpy(buffer_.data() + used_, text, n);
    used_ += n;
    text += n;
    length -= n;
  }
}

void Output::write(const char* text) { write(text, std::strlen(text)); }

void Output::drain() {
  size_t done = 0;
  while (done < used_) {
    const ssize_t n = ::write(STDOUT_FILENO, buffer_.data() + done, used_ - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = errno;
      std::fprintf(stderr, "pxchem: cannot write the output: %s\n", std::strerror(error));
      std::_Exit(1);
    }
    done += static_cast<size_t>(n);
  }
  used_ = 0;
}

void Output::flush() {
  if (used_ > 0) drain();
}

}  // namespace pxchem
