/*
 * Copies text byte by byte into a bounded buffer, swapping markup characters for their references
 * and stopping before a piece that would not fit whole.
 */
#include "common/html_escape.h"

#include <cstring>

static const char* reference_for(char c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&#39;";
    default: return nullptr;
  }
}

char* html_escape(const char* text, char* out, size_t out_size) {
  size_t used = 0;
  if (text != nullptr) {
    for (const char* p = text; *p != '\0'; ++p) {
      const char* ref = reference_for(*p);
      size_t len = ref ? std::strlen(ref) : 1;
      // With >= here, one byte stays free for the NUL.
      if (used + len >= out_size) break;
      if (ref) {
        std::memcpy(out + used, ref, len);
      } else {
        out[used] = *p;
      }
      used += len;
    }
  }
  out[used] = '\0';
  return out;
}
