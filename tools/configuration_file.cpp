// The configuration file's name in messages, and the tool's own reading of it.
#include "tools/configuration_file.h"

#include <cerrno>
#include <string>

#include "chemconfig/config_loader.h"
#include "formula/formula.h"

namespace pxchem {

std::string configuration_file_text() {
  std::string dir = configuration_directory();
  for (char& c : dir) {
    if (c == '\\') c = '/';
  }
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir + "pxconfig.xml";
}

void name_configuration_file() {
  static std::string name;  // element_file_name points into it for the life of the process
  name = configuration_file_text();
  element_file_name = name.c_str();
}

CXmlDocument read_configuration_document() {
  const int saved_errno = errno;
  CXmlDocument document;
  if (CXmlDocument::create(&document) < 0) return CXmlDocument();
  document.put_async(false);
  document.put_preserveWhiteSpace(false);
  document.put_validateOnParse(false);
  // The path as the library forms it; one too long for the library's buffer is the library's
  // to report.
  const std::string path = std::string(configuration_directory()) + "/pxconfig.xml";
  if (path.size() >= 512) return CXmlDocument();
  const bool loaded = document.load(path.c_str());
  errno = saved_errno;
  return loaded ? document : CXmlDocument();
}

}  // namespace pxchem
