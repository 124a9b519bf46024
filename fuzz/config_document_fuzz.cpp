// Any bytes as a configuration file: the load either succeeds or gives a parse report whose
// line and position lie inside the text, and every lookup and reader on what loaded is safe.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "chemconfig/config_document.h"
#include "common/fatal_error.h"

namespace {

const std::string& scratch_file() {
  static const std::string path = [] {
    char dir[] = "/tmp/ptxfuzz.XXXXXX";
    if (mkdtemp(dir) == nullptr) std::abort();
    return std::string(dir) + "/pxconfig.xml";
  }();
  return path;
}

void read_everything(const CXmlAttributeMap& attributes) {
  static const wchar_t* const kNames[] = {L"symbol", L"mass", L"abund", L"valency", L"id", L"aa"};
  for (const wchar_t* name : kNames) {
    int i = 0;
    double d = 0;
    char c = 0;
    char* s = nullptr;
    std::wstring w;
    getIntAttribute(attributes, name, &i);
    getDoubleAttribute(attributes, name, &d);
    getCharAttribute(attributes, name, &c);
    if (getAllocatedStringAttribute(attributes, name, &s)) checked_free(s, "fuzz");
    getStringAttribute(attributes, name, &w);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(scratch_file().c_str(), "wb");
  if (f == nullptr) std::abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  CXmlDocument doc;
  if (CXmlDocument::create(&doc) != XML_S_OK) std::abort();
  if (!doc.load(scratch_file().c_str())) {
    CXmlParseError e = doc.parseError();
    // Positions count from 1 and never beyond the text (one past its end at most).
    if (e.line < 0 || e.linepos < 0 || static_cast<size_t>(e.line) > size + 1 ||
        static_cast<size_t>(e.linepos) > size + 1) {
      std::abort();
    }
    return 0;
  }
  CXmlNodeList all = doc.getElementsByTagName(L"*");
  for (int32_t i = 0; i <= all.length(); ++i) {
    CXmlElement e = all.item(i).asElement();
    if (e.empty()) continue;
    read_everything(e.attributes());
    e.getElementsByTagName(L"isotope").length();
    e.selectNodes(L"./site").length();
    e.selectSingleNode(L"aa[@symbol='C']");
  }
  return 0;
}
