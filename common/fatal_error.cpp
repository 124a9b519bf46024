#include "common/fatal_error.h"

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "chemistry/state.h"
#include "common/html_escape.h"

using chemistry_state::st;

char g_errorMessage[kErrorMessageSize];
char g_errorText[kErrorMessageSize];
ErrorPreHook g_errorPreHook = nullptr;
ErrorOutputHook g_errorOutputHook = print_error_banner;

char* format_bounded(char* out, size_t out_size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(out, out_size, format, args);
  va_end(args);
  return out;
}

namespace {

// The buffer a message is formatted into: the state's own, except on a thread reading a built
// chemistry, whose state other threads read at the same time; such a thread formats into a
// buffer of its own.
char* message_buffer() {
  static_assert(sizeof(chemistry_state::ErrorMessageText) == kErrorMessageSize,
                "a thread's buffer is the state's size");
  chemistry_state::ChemistryState& state = st();
  if (state.process || state.build != nullptr) return state.g_errorMessage;
  thread_local chemistry_state::ErrorMessageText reading_message;
  return reading_message;
}

}  // namespace

char* format_error_message(const char* format, ...) {
  char* message = message_buffer();
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, kErrorMessageSize, format, args);
  va_end(args);
  return message;
}

char* format_prefixed_error(const char* format, ...) {
  constexpr size_t kPrefixLength = sizeof kErrorPrefix - 1;
  static_assert(kPrefixLength < sizeof g_errorMessage, "the prefix fits the message buffer");
  char* message = message_buffer();
  std::memcpy(message, kErrorPrefix, kPrefixLength);
  va_list args;
  va_start(args, format);
  std::vsnprintf(message + kPrefixLength, kErrorMessageSize - kPrefixLength, format, args);
  va_end(args);
  return message;
}

void* checked_malloc(int size, const char* tag) {
  if (size == 0) return nullptr;
  // A negative size is a failed request, never a huge allocation.
  void* memory = size > 0 ? std::malloc(static_cast<size_t>(size)) : nullptr;
  if (memory == nullptr) {
    if (size < 0) errno = ENOMEM;
    fatal_error(format_error_message("Memory allocation (malloc) failure (size = %d).\n%s\n", size,
                                     tag ? tag : ""));
  }
  // A value build's memory is released with its state.
  if (chemistry_state::Build* build = st().build) build->allocations.insert(memory);
  return memory;
}

void* checked_calloc(int size, const char* tag) {
  void* memory = checked_malloc(size, tag);
  if (size != 0) std::memset(memory, 0, static_cast<size_t>(size));
  return memory;
}

char* checked_strdup(const char* text, const char* tag) {
  const size_t length = std::strlen(text);
  const int size = length < static_cast<size_t>(INT32_MAX) ? static_cast<int>(length + 1) : -1;
  char* copy = static_cast<char*>(checked_malloc(size, tag));
  std::memcpy(copy, text, length + 1);
  return copy;
}

int checked_free(void* pointer, const char* /*tag*/) {
  if (chemistry_state::Build* build = st().build) build->allocations.erase(pointer);
  std::free(pointer);
  return 1;
}

namespace {
constexpr char kSystemTextFormat[] = "%s\nSystem error message: %s.\n";
}  // namespace

size_t system_text_length() {
  if (errno == 0) return 0;
  const int error_number = errno;
  // The format less its two conversions, plus the C library's text.
  return sizeof kSystemTextFormat - 1 - 4 + std::strlen(std::strerror(error_number));
}

std::string escape_for_message(const char* text, size_t room) {
  std::vector<char> out(room + 1);
  return html_escape(text, out.data(), out.size());
}

void report_error(const char* message) {
  if (g_errorPreHook) g_errorPreHook();
  const int error_number = errno;
  // The message may be g_errorText itself (or lie in it): compose from a copy then.
  std::string copy;
  const char* text = message ? message : "";
  const auto at = reinterpret_cast<uintptr_t>(text);
  const auto start = reinterpret_cast<uintptr_t>(g_errorText);
  if (at >= start && at < start + sizeof g_errorText) {
    copy = text;
    text = copy.c_str();
  }
  if (error_number != 0) {
    std::snprintf(g_errorText, sizeof g_errorText, kSystemTextFormat, text,
                  std::strerror(error_number));
  } else {
    std::snprintf(g_errorText, sizeof g_errorText, "%s", text);
  }
  if (g_errorOutputHook) g_errorOutputHook(g_errorText);
}

std::string composed_error_text(const char* message) {
  const int error_number = errno;
  const char* text = message ? message : "";
  char composed[kErrorMessageSize];
  if (error_number != 0) {
    std::snprintf(composed, sizeof composed, kSystemTextFormat, text, std::strerror(error_number));
  } else {
    std::snprintf(composed, sizeof composed, "%s", text);
  }
  return composed;
}

void fatal_error(const char* message) {
  // A value build (or a read of a built chemistry) ends where the process would: the message
  // goes to its caller, and nothing is written.
  if (!chemistry_state::on_process()) {
    throw chemistry_state::BuildStop{composed_error_text(message)};
  }
  report_error(message);
  std::exit(1);
}

void print_error_banner(const char* text) {
  std::fputs("\n", stdout);
  std::fputs("ERROR MESSAGE\n", stdout);
  std::fputs("-------------\n", stdout);
  std::fputs("\n", stdout);
  std::printf("%s", text ? text : "");
}

void print_error_plain(const char* text) { std::printf("%s", text ? text : ""); }
