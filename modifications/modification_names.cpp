// Finding a modification definition by name, reporting a missing one, and the conversions of
// the callers' narrow names to the document's wide text.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>

#include "chemconfig/config_document.h"
#include "common/fatal_error.h"
#include "modifications/modification_setup.h"
#include "modifications/modifications.h"

std::wstring widen_name(const char* name) {
  std::wstring wide;
  if (name == nullptr) return wide;
  const CErrnoGuard keep_errno;  // the conversions report unconvertible characters in errno
  std::mbstate_t state{};
  const char* p = name;
  const char* end = name + std::strlen(name);
  while (p < end) {
    wchar_t c = 0;
    const size_t n = std::mbrtowc(&c, p, static_cast<size_t>(end - p), &state);
    if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2) || n == 0) {
      // A byte the locale cannot convert stands for its own code.
      wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
      state = std::mbstate_t{};
      ++p;
    } else {
      wide.push_back(c);
      p += n;
    }
  }
  return wide;
}

std::string narrow_name(const wchar_t* name) {
  std::string narrow;
  if (name == nullptr) return narrow;
  const CErrnoGuard keep_errno;  // the conversions report unconvertible characters in errno
  std::mbstate_t state{};
  char buffer[MB_LEN_MAX];
  for (const wchar_t* p = name; *p != L'\0'; ++p) {
    const size_t n = std::wcrtomb(buffer, *p, &state);
    if (n != static_cast<size_t>(-1)) {
      narrow.append(buffer, n);
    } else {
      // The inverse of widen_name for a byte the locale could not convert.
      narrow.push_back(*p < 256 ? static_cast<char>(*p) : '?');
      state = std::mbstate_t{};
    }
  }
  return narrow;
}

CXmlElement SelectModification(const wchar_t* name) {
  if (modificationsElement.empty()) {
    throw ConfigDocumentError(E_POINTER, "no <modifications> element to select from");
  }
  // The name is looked up as a whole value among the ids, never placed in a path expression:
  // no character in it can change what is selected. The ids are indexed once per
  // modifications element, as a setup looks up ten names or more in what can be the whole
  // modification database: bench/config_load_bench (1,500 definitions, the names at the end)
  // loads in 1.51-1.57 ms with the index, 1.58-1.80 ms comparing every id for each name.
  static CXmlChildIndex* const index = new CXmlChildIndex;  // never destroyed
  if (!index->indexes(modificationsElement)) {
    *index = CXmlChildIndex(modificationsElement, L"mod", L"id");
  }
  return index->find(name != nullptr ? name : L"");
}

void ReportUndefinedModification(const wchar_t* name) {
  const std::string escaped = escape_for_message(narrow_name(name).c_str());
  fatal_error(format_error_message(
      "<br><b>Error:</b> Modification '%s' is not defined in pxconfig.<br>Please see Peptorix "
      "Help for assistance on how to define custom modifications.<br>",
      escaped.c_str()));
}
