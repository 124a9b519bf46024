#include "chemconfig/config_loader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "chemconfig/build_sequence.h"
#include "chemconfig/config_document.h"
#include "chemconfig/config_messages.h"
#include "chemconfig/element_table.h"
#include "chemistry/state.h"
#include "common/fatal_error.h"
#include "common/settings.h"
#include "common/text_conversion.h"

using chemistry_state::st;

char config_loaded = 0;

namespace {

constexpr int kPathSize = 512;
constexpr int kReportSize = 512;

constexpr char kParseReport[] = "<br>&nbsp;&nbsp;XML ErrorInfo: line#%ld position %ld : %s\n";

// "<br><b>ERROR:</b> Failed to open DIR/pxconfig.xml.\n" and the parse report, then exit 1.
[[noreturn]] void fail_to_open(const char* report) {
  reject_configuration("Failed to open ", std::string(".\n") + report);
}

// The parse report for the record of a failed load, "" without one. A long reason is cut at a
// whole character reference; the report keeps its line end.
void format_parse_report(const CXmlParseError& error, char (&report)[kReportSize]) {
  report[0] = '\0';
  if (error.errorCode == 0) return;
  const long line = static_cast<long>(error.line);
  const long linepos = static_cast<long>(error.linepos);
  const int fixed = std::snprintf(nullptr, 0, kParseReport, line, linepos, "");
  const size_t room = fixed >= 0 && fixed < kReportSize ? kReportSize - 1 - fixed : 0;
  const std::string reason = escape_for_message(narrow_text(error.reason).c_str(), room);
  std::snprintf(report, sizeof report, kParseReport, line, linepos, reason.c_str());
}

}  // namespace

const char* configuration_directory() {
  chemistry_state::ChemistryState& s = st();
  return s.params_dir != nullptr && s.params_dir[0] != '\0' ? s.params_dir : ".";
}

void load_configuration_document(CXmlDocument* document, const std::string* text) {
  const int32_t status = CXmlDocument::create(document);
  if (status < 0) {
    format_document_creation_failure(status);
    fatal_error(st().g_errorMessage);
  }

  char path[kPathSize];
  const int length = std::snprintf(path, sizeof path, "%s/pxconfig.xml", configuration_directory());
  if (text == nullptr && (length < 0 || length >= kPathSize)) {
    // The path would be cut and name another file: report it as a name too long to open.
    errno = ENAMETOOLONG;
    fail_to_open("");
  }

  document->put_async(false);
  document->put_preserveWhiteSpace(false);
  document->put_validateOnParse(false);

  if (!(text != nullptr ? document->loadXML(*text) : document->load(path))) {
    char report[kReportSize];
    format_parse_report(document->parseError(), report);
    fail_to_open(report);
  }
}

int load_configuration(const char* const* fixed_names, int fixed_count,
                       const char* const* variable_names, int variable_count, const char* text,
                       char flag) {
  if (st().config_loaded) return 0;
  st().config_loaded = 1;
  load_configuration_document(&st().configDocument, nullptr);
  if (text == nullptr || text[0] == '\0') st().lowercase_hydrogen = flag;
  run_build_sequence(fixed_names, fixed_count, variable_names, variable_count);
  return 0;
}
