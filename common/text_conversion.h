// The library's conversions between narrow text (the callers' names, the messages) and the
// wide text of the configuration document. They differ only in what they do with what they
// cannot convert, and each keeps its own rule, because its callers rely on it:
//
//   conversion       from -> to                   what it cannot convert becomes
//   narrow_text      wide -> the locale's bytes   '?' (a value shown in a message or copied out)
//   narrow_name      wide -> the locale's bytes   a code from 0 to 255 its own byte, above '?'
//   widen_name       the locale's bytes -> wide   a byte its own code (narrow_name gives it back)
//   utf8_from_wide   wide -> UTF-8                a code past U+10FFFF U+FFFD; a surrogate is
//                                                 written in UTF-8's scheme, as the document's
//                                                 own bytes can hold one
//   wide_from_utf8   UTF-8 -> wide                U+FFFD for every byte that does not start a
//                                                 well-formed sequence, so a value in another
//                                                 encoding never reads as a shorter text
//   printable_text   bytes -> ASCII for a message a byte 0x20 to 0x7E as it is, every other
//                                                 byte as \xNN (two upper-case hex digits)
//
// "The locale" is the C library's current one (the C locale unless the program sets another).
// None of them changes errno. A null text converts to an empty one.
#pragma once

#include <cstddef>
#include <string>

std::string narrow_text(const std::wstring& text);
std::string narrow_name(const wchar_t* name);
std::wstring widen_name(const char* name);
std::string utf8_from_wide(const wchar_t* text);
std::wstring wide_from_utf8(const char* text);
std::string printable_text(const char* text, size_t length);
std::string printable_text(const std::string& text);
