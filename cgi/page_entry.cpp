#include "cgi/page_entry.h"

#include "cgi/html_head.h"
#include "cgi/process_list.h"
#include "common/output_stream.h"

FILE* g_pageStream = nullptr;

namespace {
// The page's one process list, kept until the process ends.
CProcessList* page_process_list = nullptr;
}  // namespace

int page_entry() {
  g_pageStream = get_output_stream();
  std::fputs("Content-type: text/html\n\n", g_pageStream);
  print_html_head("");
  try {
    page_process_list = new CProcessList;
    if (page_process_list->getprocesslist()) {
      page_process_list->printprocesslist();
    }
    std::fputs("</body></html>", g_pageStream);
    return 0;
  } catch (...) {
    std::fputs("An unexpected error occured while obtaining process list.\n", g_pageStream);
    std::fputs("</body></html>", g_pageStream);
    return -1;
  }
}
