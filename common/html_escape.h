// The one escaping helper for values from outside that go into the system's HTML messages.
#pragma once

#include <cstddef>

// Writes text into out (capacity out_size, at least 1) with & < > " ' replaced by their
// character references, cutting the result at a whole character or reference when it does
// not fit. Always NUL-terminates; a null text gives the empty text. Returns out.
char* html_escape(const char* text, char* out, size_t out_size);
