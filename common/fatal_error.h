// Fatal error reporting and named allocation. Every failure of the library is fatal: the
// routine formats its message into g_errorMessage and calls fatal_error, which writes the
// error banner and the message to standard output and ends the process with status 1.
#pragma once

#include <cerrno>
#include <cstddef>
#include <string>

// Shared, non-reentrant message buffers: report a message before formatting the next one.
constexpr int kErrorMessageSize = 2000;
extern char g_errorMessage[kErrorMessageSize];  // where library routines format their message
extern char g_errorText[kErrorMessageSize];     // the final text: message plus system error text

// Formats into out (out_size bytes, at least 1) as snprintf does, cutting a text that does not
// fit; out always ends in a NUL. Returns out.
char* format_bounded(char* out, size_t out_size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Formats a message into g_errorMessage as snprintf does, cutting a text longer than the
// buffer (it always ends in a NUL). Returns g_errorMessage (a buffer of the calling thread's own
// while it reads a built ptx::Chemistry, which other threads may be reading too).
char* format_error_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The prefix of the library's own HTML error messages, typed here only.
constexpr char kErrorPrefix[] = "<br><b>ERROR:</b> ";
// format_error_message of kErrorPrefix followed by the formatted text. Returns g_errorMessage.
char* format_prefixed_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

using ErrorPreHook = void (*)();
using ErrorOutputHook = void (*)(const char* text);
extern ErrorPreHook g_errorPreHook;        // called first on every report; null at start
extern ErrorOutputHook g_errorOutputHook;  // writes the final text; print_error_banner at start

// Allocates size bytes under a tag that names the requester. Size 0 gives null and allocates
// nothing. A failed request (memory exhausted, or a negative size) ends the process with
// "Memory allocation (malloc) failure (size = N).\nTAG\n" and exit status 1.
void* checked_malloc(int size, const char* tag);
// As checked_malloc, with every byte set to 0.
void* checked_calloc(int size, const char* tag);
// A copy of text (not null) in memory from checked_malloc under tag; a text too long for the
// allocation's size is a failed request.
char* checked_strdup(const char* text, const char* tag);
// Releases pointer (may be null) to the C heap. Always returns 1; the tag is not used.
int checked_free(void* pointer, const char* tag);

// Composes the final text (message, plus "System error message: ..." when errno is set)
// into g_errorText and hands it to g_errorOutputHook. Messages longer than the buffer are cut.
void report_error(const char* message);
// report_error, then exit(1): exit handlers run and stdout is flushed. Never returns.
[[noreturn]] void fatal_error(const char* message);

// Characters report_error adds after a message for the current errno ("\nSystem error
// message: TEXT.\n"), 0 when errno is 0. A message that must arrive whole leaves this room.
size_t system_text_length();

// text HTML-escaped (common/html_escape.h) for a fatal message, at most room characters long
// and cut at a whole character or reference. The one way outside values enter the library's
// fatal messages.
std::string escape_for_message(const char* text, size_t room = kErrorMessageSize - 1);

// Keeps errno as it was when the guard was made: library code that calls the C library on the
// way to a message (conversions, diagnostic writes) must not change the system text the
// message carries.
class CErrnoGuard {
 public:
  CErrnoGuard() : saved_(errno) {}
  ~CErrnoGuard() { errno = saved_; }
  CErrnoGuard(const CErrnoGuard&) = delete;
  CErrnoGuard& operator=(const CErrnoGuard&) = delete;

 private:
  int saved_;
};

// The default output hook: "\nERROR MESSAGE\n-------------\n\n" and the text, on stdout.
void print_error_banner(const char* text);
// The alternative output hook: the text alone, on stdout.
void print_error_plain(const char* text);
