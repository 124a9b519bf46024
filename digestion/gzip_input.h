// Internal to the digestion module: gzip-compressed input, through zlib when the library is
// built with it (PTX_HAVE_ZLIB).
#pragma once

#include <cstddef>
#include <string>

namespace ptx {

// Whether data starts as a gzip member does (0x1f 0x8b).
bool gzip_data(const char* data, size_t size);
// The text of every gzip member of data, one after the other, into *text; "" or what is wrong
// (a truncated or damaged member, trailing bytes that are no member, a build without zlib).
std::string gunzip(const char* data, size_t size, std::string* text);

}  // namespace ptx
