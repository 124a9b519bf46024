// qxprocesses: the CGI page listing the suite's programs running on this host.
#include "cgi/page_entry.h"

int main() { return page_entry(); }
