#include "chemconfig/config_loader.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "chemconfig/build_sequence.h"
#include "chemconfig/config_document.h"
#include "chemconfig/element_table.h"
#include "common/fatal_error.h"
#include "common/html_escape.h"
#include "common/settings.h"

char config_loaded = 0;

namespace {

constexpr int kPathSize = 512;
constexpr int kReportSize = 512;

// Room for any text of the 2000-character message, every character escaped.
constexpr size_t kEscapedSize = kErrorMessageSize * 6;

// "<br><b>ERROR:</b> Failed to open DIR/pxconfig.xml.\n" and the parse report, then exit 1.
[[noreturn]] void fail_to_open(const char* report) {
  static char escaped_dir[kEscapedSize];
  html_escape(params_dir, escaped_dir, sizeof escaped_dir);
  format_error_message("<br><b>ERROR:</b> Failed to open %s/pxconfig.xml.\n%s", escaped_dir,
                       report);
  fatal_error(g_errorMessage);
}

}  // namespace

void format_document_creation_failure(int status) {
  format_error_message(
      "<br><b>ERROR:</b> Failed to create xml dom object - cannot read pxconfig.xml. "
      "hr=%0xlx\n",
      static_cast<unsigned>(status));
}

int load_configuration(const char* const* fixed_names, int fixed_count,
                       const char* const* variable_names, int variable_count, const char* text,
                       char flag) {
  if (config_loaded) return 0;
  config_loaded = 1;
  // This host has no component library to initialise for the thread.

  const int32_t status = CXmlDocument::create(&configDocument);
  if (status < 0) {
    format_document_creation_failure(status);
    fatal_error(g_errorMessage);
  }

  char path[kPathSize];
  const int length =
      std::snprintf(path, sizeof path, "%s/pxconfig.xml", params_dir ? params_dir : "");
  if (length < 0 || length >= kPathSize) {
    // The path would be cut and name another file: report it as a name too long to open.
    errno = ENAMETOOLONG;
    fail_to_open("");
  }

  configDocument.put_async(false);
  configDocument.put_preserveWhiteSpace(false);
  configDocument.put_validateOnParse(false);

  if (!configDocument.load(path)) {
    char report[kReportSize] = "";
    CXmlParseError error = configDocument.parseError();
    if (error.errorCode != 0) {
      static char reason[kEscapedSize];
      html_escape(narrow_text(error.reason).c_str(), reason, sizeof reason);
      format_bounded(report, sizeof report,
                     "<br>&nbsp;&nbsp;XML ErrorInfo: line#%ld position %ld : %s\n",
                     static_cast<long>(error.line), static_cast<long>(error.linepos), reason);
    }
    fail_to_open(report);
  }

  if (text == nullptr || text[0] == '\0') lowercase_hydrogen = flag;
  return run_build_sequence(fixed_names, fixed_count, variable_names, variable_count);
}
