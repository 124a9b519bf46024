// The page frame: the HTML head the suite's pages open with.
#pragma once

// Writes the page from "\n<html>" through the body start tag to the library's output stream.
// An empty (or null) title gives the default title and no heading; a title is written as given.
void print_html_head(const char* title);
