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

#include "chemistry/chemistry.h"
#include "common/fatal_error.h"

namespace pxchem {

std::string plain_text(const char* html) { return ptx::plain_message(html); }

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
