// The page head.
#include <gtest/gtest.h>

#include "cgi/html_head.h"
#include "support/child_process.h"

namespace {

// Compares the head that print_html_head writes in a child process, byte for byte, with a title
// part that differs per row and the kLinks tail that both rows share.
const char kLinks[] =
    "\n<link rel=\"stylesheet\" href=\"/ptxhtml/cpxforms.css\" type=\"text/css\"  />"
    "\n<link rel=\"stylesheet\" href=\"/ptxhtml/cpxsumprint.css\" type=\"text/css\"  "
    "media=\"print\" />"
    "\n</head>"
    "\n<body Id=\"ResRev\" >";

TEST(HtmlHeadTest, TitleSelectsTitleLineAndHeading) {
  struct Row {
    const char* title;
    // An empty title gives no heading, while "QX Match" goes before the suite name and again into
    // an h2.
    std::string expected;
  } rows[] = {
      {"", "\n<html>\n<head>\n<title>Corvane Peptorix</title>" + std::string(kLinks)},
      {"QX Match", "\n<html>\n<head>\n<title>QX Match - Corvane Peptorix</title>" +
                       std::string(kLinks) + "\n<h2 align=\"center\" >QX Match</h2><hr />"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.title);
    ptxtest::ChildResult result = ptxtest::run_in_child([&row] { print_html_head(row.title); });
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.out, row.expected);
  }
}

}  // namespace
