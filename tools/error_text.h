// The tool's error output: the library's messages (HTML fragments for a page) as plain text on
// standard error.
#pragma once

#include <string>

#include "chemistry/formula_problem.h"
#include "common/text_conversion.h"  // printable_text, the bytes of a message

namespace pxchem {

// The plain text of an HTML fragment: the markup tags of the library's messages (br, b, p, ...)
// removed, br and p as line breaks, character references decoded (&lt; &#39; &#x41; &nbsp;...),
// every line trimmed, blank lines dropped. Anything else between '<' and '>' (such as
// "<elements>") is text and stays.
std::string plain_text(const char* html);

// The output hook the tool installs: drops what the library has written to its own stdout
// stream since the last flush (the diagnostic line of an undefined element), then writes
// "pxchem: " and the plain text to standard error (or the missing-configuration note, below).
void write_error_plain(const char* text);

// What write_error_plain says in place of the library's failure to open the configuration,
// when pxchem found no configuration where it looked (empty: the library's message).
void set_missing_configuration_note(const std::string& note);

// Installs write_error_plain as g_errorOutputHook and keeps the library's stdout writes in the
// stream's buffer, so that the hook can drop them.
void install_error_output();

// One character for a message: ',' quoted, or "a tab", "a NUL byte", "byte 0xA0" (the
// library's, as its formula messages say it).
using ptx::describe_char;

}  // namespace pxchem
