// gzip-compressed FASTA files: every member inflated in turn (digestion/gzip_input.h).
#include "digestion/gzip_input.h"

#include <cstring>
#include <string>

#include "digestion/digestion.h"

#ifdef PTX_HAVE_ZLIB
#include <zlib.h>
#endif

namespace ptx {

// Checks the two magic bytes that open a gzip header; shorter data is never gzip. read_fasta picks
// its path by it, and gunzip uses it to tell a further member from padding.
bool gzip_data(const char* data, size_t size) {
  return size >= 2 && static_cast<unsigned char>(data[0]) == 0x1f &&
         static_cast<unsigned char>(data[1]) == 0x8b;
}

#ifdef PTX_HAVE_ZLIB

bool fasta_reads_gzip() { return true; }

std::string gunzip(const char* data, size_t size, std::string* text) {
  text->clear();
  z_stream stream;
  std::memset(&stream, 0, sizeof stream);
  // Adding 16 to MAX_WBITS makes zlib expect a gzip wrapper, not a zlib one, and check its
  // trailer.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return "gzip: zlib cannot start";
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
  size_t left = size;
  size_t members = 0;
  std::string error;
  char chunk[1 << 16];
  while (error.empty()) {
    // avail_in is a uInt, which can be narrower than size_t, so at most 1 GiB is offered a pass;
    // inflate itself advances next_in.
    const uInt step = static_cast<uInt>(left < (1u << 30) ? left : (1u << 30));
    stream.avail_in = step;
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    const int status = inflate(&stream, Z_NO_FLUSH);
    text->append(chunk, sizeof chunk - stream.avail_out);
    // Subtracts what inflate consumed: with step 100 and avail_in 30 afterwards, left falls by 70.
    left -= step - stream.avail_in;
    if (status == Z_STREAM_END) {
      ++members;
      if (left == 0) break;
      // Another member, or padding of zero bytes after the last one.
      const char* rest = reinterpret_cast<const char*>(stream.next_in);
      if (!gzip_data(rest, left)) {
        bool zeros = true;
        for (size_t i = 0; i < left && zeros; ++i) zeros = rest[i] == '\0';
        if (!zeros) error = "bytes after gzip member " + std::to_string(members) + " are no gzip member";
        break;
      }
      // The reset keeps next_in, so the next member starts right where the last one ended.
      inflateReset(&stream);
      continue;
    }
    if (status == Z_OK) continue;
    // No progress was possible with the input used up, so the member lacks its end.
    if (status == Z_BUF_ERROR && left == 0) {
      error = "truncated: the gzip data ends inside member " + std::to_string(members + 1);
    } else if (status == Z_BUF_ERROR) {
      continue;
    } else if (status == Z_MEM_ERROR) {
      error = "gzip: out of memory";
    } else {
      error = std::string("damaged gzip data in member ") + std::to_string(members + 1) + ": " +
              (stream.msg != nullptr ? stream.msg : "inflate failed");
    }
  }
  inflateEnd(&stream);
  // On an error the caller gets no partial text, even from members already inflated.
  if (!error.empty()) text->clear();
  return error;
}

#else

bool fasta_reads_gzip() { return false; }

std::string gunzip(const char*, size_t, std::string* text) {
  text->clear();
  return "is gzip-compressed, and this build of the library reads plain FASTA only (it was "
         "built without zlib): decompress it first (gunzip -k)";
}

#endif

}  // namespace ptx
