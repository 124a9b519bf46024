// Internal to the library: the fatal messages that name the configuration file. Each is
// kErrorPrefix, a fixed part and the configuration directory; the fixed part is formatted
// first and the escaped directory gets the room that is left, so that what is wrong always
// ends the message.
#pragma once

#include <string>

// kErrorPrefix + before + DIR + "/pxconfig.xml" + after, then exit 1. DIR is
// configuration_directory() HTML-escaped and cut at a whole character reference to the room
// the rest of the message and the system line fatal_error may add leave in the message buffer.
// before and after are markup whose outside values the caller has escaped.
[[noreturn]] void reject_configuration(const std::string& before, const std::string& after);
// The message reject_configuration ends the process with (formatted in the message buffer too).
std::string configuration_message(const std::string& before, const std::string& after);

// "PLACE of the &lt;SECTION&gt; section in DIR/pxconfig.xml PROBLEM.\n" through
// reject_configuration: a section of the file (section is "elements" or "aminoAcids") that
// the library cannot use. place ("Element 3 (C)") and problem are escaped by the caller.
[[noreturn]] void reject_section(const char* section, const std::string& place,
                                 const std::string& problem);

// Formats the message of a document object that could not be created, for the status given,
// into g_errorMessage.
void format_document_creation_failure(int status);
