#include <cstdio>
#include <cstring>

#include "cgi/page_entry.h"
#include "cgi/process_list.h"

namespace {

bool is_perl_interpreter(const ProcessItem* item) {
  return std::strcmp(item->name, "perl.exe") == 0 || std::strcmp(item->name, "perl64.exe") == 0;
}

void print_option(const ProcessItem* item) {
  const int pid = static_cast<int>(item->pid);
  std::fprintf(g_pageStream, "\n<option value=\"%d\" > %d -  %s - %s</option>", pid, pid,
               item->name, item->description);
}

}  // namespace

bool CProcessList::printprocesslist() {
  FILE* out = g_pageStream;
  if (m_processMap.empty()) {
    std::fputs("No Peptorix processes running\n", out);
    return true;
  }
  std::fputs("\n<table cellSpacing=\"3\" cellPadding=\"0\" >", out);
  std::fputs("\n<tbody>", out);
  std::fputs("\n<tr>", out);
  std::fputs("\n<th align=left colSpan=\"3\">Process Id - Program - Description</th>", out);
  std::fputs("\n</tr>", out);
  std::fputs("\n<tr>", out);
  std::fputs("\n<td align=left colSpan=\"3\">", out);
  std::fputs("\n<select id = \"procselect\" name=\"processes\" size=\"5\" multiple=\"true\" "
             "width=\"100%\">",
             out);
  // Perl interpreters first, then every other suite program; each pass in ascending pid.
  for (const bool perl_pass : {true, false}) {
    for (m_processIter = m_processMap.begin(); m_processIter != m_processMap.end();
         ++m_processIter) {
      const ProcessItem* item = m_processIter->second;
      if (item != nullptr && is_perl_interpreter(item) == perl_pass) print_option(item);
    }
  }
  std::fputs("\n</td>", out);
  std::fputs("\n</tr>", out);
  std::fputs("\n</tbody>", out);
  std::fputs("\n</table>", out);
  std::fputs("\n<script>", out);
  std::fputs("\n window.parent.SetPListSelectElem(document.all(\"procselect\"))", out);
  std::fputs("\n</script>", out);
  std::fputs("\n</select>\n", out);
  return true;
}
