// The page's entry: the CGI response from the header to the closing tags.
#pragma once

#include <cstdio>

// The page's output stream, set by page_entry from get_output_stream; the scan and the
// renderer write through it.
extern FILE* g_pageStream;

// Writes the whole response and returns the process exit code: 0 when the page was written to
// its end (also when the scan reported a failure in it), -1 when an exception reached it.
int page_entry();
