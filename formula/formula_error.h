// The formula module's fatal messages. Internal to the formula module.
#pragma once

// Formats the message into g_errorMessage (cut at its size when it is longer) and ends the
// process with fatal_error.
[[noreturn]] void formula_fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The closing sentence of the formula module's messages.
#define FORMULA_PLEASE_NOTIFY " \n<P>Please notify the server administrator about this error message. "
