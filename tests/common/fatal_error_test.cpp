// Fatal errors and named allocation, observed from outside: exact bytes on stdout, status 1.
#include "common/fatal_error.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "support/child_process.h"
#include "support/expected_texts.h"

namespace {

using ptxtest::kErrorBanner;
using ptxtest::system_text;
const std::string& kBanner = kErrorBanner;

// The banner and message, with and without a system error; the message is text, never a format.
TEST(FatalError, BannerAndMessage) {
  const struct {
    const char* name;
    int error_number;
    const char* message;
    std::string expected;
  } cases[] = {
      {"error number 0", 0, "<br><b>ERROR:</b> bad\n", kBanner + "<br><b>ERROR:</b> bad\n"},
      {"error number set", EACCES, "M", kBanner + "M" + system_text(EACCES)},
      {"percent signs", 0, "100% %s %n %d", kBanner + "100% %s %n %d"},
      {"empty message", 0, "", kBanner},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ptxtest::ChildResult r = ptxtest::run_in_child([&c] {
      std::printf("page so far");
      errno = c.error_number;
      fatal_error(c.message);
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "page so far" + c.expected);
  }
}

// A failed request names its size and tag, the tag on a line of its own.
TEST(FatalError, AllocationFailureMessage) {
  ptxtest::ChildResult r = ptxtest::run_in_child([] {
    errno = 0;
    checked_malloc(-5, "Function: initialise_mass_calculations");
    std::printf("returned");
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out, kBanner +
                       "Memory allocation (malloc) failure (size = -5).\n"
                       "Function: initialise_mass_calculations\n" +
                       system_text(ENOMEM));
}

TEST(FatalError, NegativeSizesFailInCalloc) {
  ptxtest::ChildResult r = ptxtest::run_in_child([] { checked_calloc(-2147483647 - 1, "T"); });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out, kBanner + "Memory allocation (malloc) failure (size = -2147483648).\nT\n" +
                       system_text(ENOMEM));
}

#if defined(__SANITIZE_ADDRESS__)
#define PTX_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PTX_UNDER_ASAN 1
#endif
#endif

// A request the heap cannot meet (address space limited in the child).
TEST(FatalError, ExhaustedMemory) {
#ifdef PTX_UNDER_ASAN
  GTEST_SKIP() << "the sanitizer's allocator reserves address space of its own";
#else
  ptxtest::ChildResult r = ptxtest::run_in_child([] {
    struct rlimit limit = {256u << 20, 256u << 20};
    setrlimit(RLIMIT_AS, &limit);
    errno = 0;
    checked_malloc(1 << 30, "put_n_term");
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out, kBanner +
                       "Memory allocation (malloc) failure (size = 1073741824).\nput_n_term\n" +
                       system_text(ENOMEM));
#endif
}

// Size 0 allocates nothing; checked_calloc fills what it allocates with zeros.
TEST(CheckedAllocation, SizeZeroAndZeroFill) {
  EXPECT_EQ(checked_malloc(0, "T"), nullptr);
  EXPECT_EQ(checked_calloc(0, "T"), nullptr);
  unsigned char* p = static_cast<unsigned char*>(checked_calloc(64, "T"));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(p[i], 0) << i;
  checked_free(p, "T");
}

// checked_strdup copies whole, under the tag of its caller.
TEST(CheckedAllocation, StrdupCopies) {
  char text[] = "Free Acid";
  char* copy = checked_strdup(text, "T");
  text[0] = 'X';
  EXPECT_STREQ(copy, "Free Acid");
  checked_free(copy, "T");
}

// An outside value enters a message escaped and cut at a whole reference to its room; the
// room left for the system line is what report_error adds.
TEST(FatalError, EscapingAndRoomForTheSystemLine) {
  const struct {
    const char* text;
    size_t room;
    const char* expected;
  } cases[] = {
      {"a<b", 100, "a&lt;b"}, {"a<b", 6, "a&lt;b"}, {"a<b", 5, "a&lt;"},
      {"a<b", 4, "a"},        {nullptr, 10, ""},     {"", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text ? c.text : "(null)") + " in " + std::to_string(c.room));
    EXPECT_EQ(escape_for_message(c.text, c.room), c.expected);
  }
  EXPECT_EQ(escape_for_message(std::string(3000, '&').c_str()).size(), 1995u);  // 399 whole

  for (int error_number : {0, EIO, ENAMETOOLONG}) {
    SCOPED_TRACE(error_number);
    ptxtest::ChildResult r = ptxtest::run_in_child([error_number] {
      errno = error_number;
      std::printf("%zu|", system_text_length());
      report_error("M");
    });
    const std::string line = error_number != 0 ? system_text(error_number) : "";
    EXPECT_EQ(r.out, std::to_string(line.size()) + "|" + kBanner + "M" + line);
  }
}

// The guard puts errno back as it found it, whatever happened meanwhile.
TEST(FatalError, ErrnoGuardRestores) {
  errno = EACCES;
  {
    CErrnoGuard keep;
    errno = ERANGE;
  }
  EXPECT_EQ(errno, EACCES);
  errno = 0;
}

// Texts longer than the 2000-character buffers are cut, never written past them.
TEST(FatalError, LongTextsAreCut) {
  const std::string long_text(5000, 'x');
  const struct {
    const char* name;
    int error_number;
    bool through_format;
  } cases[] = {{"message", 0, false}, {"with system text", EIO, false}, {"formatted", 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ptxtest::ChildResult r = ptxtest::run_in_child([&] {
      errno = c.error_number;
      if (c.through_format) {
        fatal_error(format_error_message("<b>%s</b>", long_text.c_str()));
      }
      fatal_error(long_text.c_str());
    });
    EXPECT_EQ(r.exit_status, 1);
    const std::string expected =
        c.through_format ? "<b>" + std::string(1996, 'x') : std::string(1999, 'x');
    EXPECT_EQ(r.out, kBanner + expected);
  }
}

TEST(FatalError, FormatBoundedCuts) {
  char out[8];
  EXPECT_STREQ(format_bounded(out, sizeof out, "%s-%d", "abcdef", 12), "abcdef-");
}

// The pre-hook runs first; the plain output hook writes the text without the banner;
// report_error returns.
TEST(FatalError, Hooks) {
  ptxtest::ChildResult r = ptxtest::run_in_child([] {
    g_errorPreHook = [] { std::printf("[pre]"); };
    g_errorOutputHook = print_error_plain;
    errno = 0;
    report_error("first");
    std::printf("|");
    g_errorOutputHook = print_error_banner;
    report_error(g_errorText);  // the text buffer itself as the message
  });
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, "[pre]first|[pre]" + kBanner + "first");
}

}  // namespace
