// Finding a modification definition by name and reporting a missing one.
#include <optional>
#include <string>

#include "chemconfig/config_document.h"
#include "chemistry/state.h"
#include "common/fatal_error.h"
#include "common/text_conversion.h"
#include "modifications/modification_setup.h"
#include "modifications/modifications.h"

using chemistry_state::st;

CXmlElement SelectModification(const wchar_t* name) {
  if (st().modificationsElement.empty()) {
    throw ConfigDocumentError(E_POINTER, "no <modifications> element to select from");
  }
  // The name is looked up as a whole value among the ids, never placed in a path expression:
  // no character in it can change what is selected. The ids are indexed once per
  // modifications element, as a setup looks up ten names or more in what can be the whole
  // modification database: bench/chemistry_bench (1,500 definitions, the names at the end)
  // loads in 1.51-1.57 ms with the index, 1.58-1.80 ms comparing every id for each name.
  CXmlChildIndex*& index = st().modification_index;
  if (index == nullptr) index = new CXmlChildIndex;  // the process's: never destroyed
  if (!index->indexes(st().modificationsElement)) {
    *index = CXmlChildIndex(st().modificationsElement, L"mod", L"id");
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

namespace chemistry_state::process {
CXmlChildIndex* modification_index = nullptr;
}
