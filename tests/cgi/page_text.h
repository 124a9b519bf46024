// The page's fixed texts as the tests expect them, byte for byte, and a capture of g_pageStream.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "cgi/page_entry.h"
#include "cgi/process_list.h"

namespace ptxtest {

inline const std::string kPageHead =
    "Content-type: text/html\n\n"
    "\n<html>"
    "\n<head>"
    "\n<title>Corvane Peptorix</title>"
    "\n<link rel=\"stylesheet\" href=\"/ptxhtml/cpxforms.css\" type=\"text/css\"  />"
    "\n<link rel=\"stylesheet\" href=\"/ptxhtml/cpxsumprint.css\" type=\"text/css\"  "
    "media=\"print\" />"
    "\n</head>"
    "\n<body Id=\"ResRev\" >";
inline const std::string kPageEnd = "</body></html>";
inline const std::string kNoProcesses = "No Peptorix processes running\n";
inline const std::string kListStart =
    "\n<table cellSpacing=\"3\" cellPadding=\"0\" >"
    "\n<tbody>"
    "\n<tr>"
    "\n<th align=left colSpan=\"3\">Process Id - Program - Description</th>"
    "\n</tr>"
    "\n<tr>"
    "\n<td align=left colSpan=\"3\">"
    "\n<select id = \"procselect\" name=\"processes\" size=\"5\" multiple=\"true\" "
    "width=\"100%\">";
inline const std::string kListEnd =
    "\n</td>"
    "\n</tr>"
    "\n</tbody>"
    "\n</table>"
    "\n<script>"
    "\n window.parent.SetPListSelectElem(document.all(\"procselect\"))"
    "\n</script>"
    "\n</select>\n";

// One option line of the list.
inline std::string option(long pid, const std::string& name, const std::string& description) {
  const std::string id = std::to_string(pid);
  return "\n<option value=\"" + id + "\" > " + id + " -  " + name + " - " + description +
         "</option>";
}

// The list holding the given option lines.
inline std::string list_of(const std::string& options) { return kListStart + options + kListEnd; }

// A new process list that, like the page's, lives until the process ends (it never releases its
// records, so it stays reachable for the leak checker).
inline CProcessList& kept_process_list() {
  static CProcessList* kept[32];
  static size_t count = 0;
  CProcessList* list = new CProcessList;
  if (count < sizeof kept / sizeof kept[0]) kept[count++] = list;
  return *list;
}

// Points g_pageStream at memory while it lives, to read back what the page code wrote.
class PageCapture {
 public:
  PageCapture() : stream_(open_memstream(&data_, &size_)), previous_(g_pageStream) {
    g_pageStream = stream_;
  }
  ~PageCapture() {
    g_pageStream = previous_;
    std::fclose(stream_);
    std::free(data_);
  }
  PageCapture(const PageCapture&) = delete;
  PageCapture& operator=(const PageCapture&) = delete;
  std::string text() {
    std::fflush(stream_);
    return std::string(data_, size_);
  }

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
  FILE* stream_;
  FILE* previous_;
};

}  // namespace ptxtest
