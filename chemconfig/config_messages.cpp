#include "chemconfig/config_messages.h"

#include <string>

#include "chemconfig/config_loader.h"
#include "common/fatal_error.h"

std::string configuration_message(const std::string& before, const std::string& after) {
  static const char kFile[] = "/pxconfig.xml";
  const size_t fixed = sizeof kErrorPrefix - 1 + before.size() + sizeof kFile - 1 + after.size() +
                       system_text_length();
  const size_t room = fixed < kErrorMessageSize - 1 ? kErrorMessageSize - 1 - fixed : 0;
  const std::string dir = escape_for_message(configuration_directory(), room);
  return format_prefixed_error("%s%s%s%s", before.c_str(), dir.c_str(), kFile, after.c_str());
}

void reject_configuration(const std::string& before, const std::string& after) {
  fatal_error(format_error_message("%s", configuration_message(before, after).c_str()));
}

void reject_section(const char* section, const std::string& place, const std::string& problem) {
  reject_configuration(place + " of the &lt;" + section + "&gt; section in ",
                       " " + problem + ".\n");
}

void format_document_creation_failure(int status) {
  // "%0x" is the status in lower-case hexadecimal (the 0 is a flag with no width, so it pads
  // nothing) and "lx" are plain letters after it: E_FAIL reads "hr=80004005lx". The bytes are
  // the suite's own message, kept as they are.
  format_prefixed_error(
      "Failed to create xml dom object - cannot read pxconfig.xml. hr=%0xlx\n",
      static_cast<unsigned>(status));
}
