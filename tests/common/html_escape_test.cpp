// The escaping helper: the five characters that carry markup become references, and a text
// that does not fit is cut before a whole character or reference, never inside one.
#include "common/html_escape.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(HtmlEscape, Cases) {
  const struct {
    const char* text;
    size_t out_size;
    const char* expected;
  } cases[] = {
      {"qxmatch.cgi", 64, "qxmatch.cgi"},
      {"a&b<c>d\"e'f", 64, "a&amp;b&lt;c&gt;d&quot;e&#39;f"},
      {"<script>", 64, "&lt;script&gt;"},
      {"", 64, ""},
      {nullptr, 64, ""},
      // Cut: room for 5 characters and the terminator.
      {"abcdefgh", 6, "abcde"},
      // "&amp;" needs 5 characters: with room for 4 it is left out whole.
      {"ab&cd", 7, "ab"},
      {"ab&cd", 8, "ab&amp;"},
      {"ab&cd", 9, "ab&amp;c"},
      {"x", 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text ? c.text : "(null)") + " in " + std::to_string(c.out_size));
    char out[64];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(html_escape(c.text, out, c.out_size), out);
    EXPECT_STREQ(out, c.expected);
    // Nothing is written past the given size.
    for (size_t i = c.out_size; i < sizeof out; ++i) ASSERT_EQ(out[i], '#') << "at " << i;
  }
}

}  // namespace
