// The process-list object: the built-in catalogue of the suite's programs and the records of
// the suite processes a scan finds, with the scan and the rendering of the selection list.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

constexpr int kProcessNameSize = 260;  // image name or description, NUL included
constexpr int kMaxProcessIds = 1024;   // ids of the first enumeration (a scan grows past it)

// One catalogue row or one running suite process. Created on the heap, never released.
struct ProcessItem {
  uint32_t pid;                         // process id; 0 in catalogue records
  char name[kProcessNameSize];          // image name, lower case ("perl.exe")
  char description[kProcessNameSize];   // shown in the list
};

// Catalogue keys are wide strings, compared case-sensitively (equal exactly when the texts are).
using CatalogueKey = std::wstring;
using CatalogueMap = std::map<CatalogueKey, ProcessItem*, std::less<>>;
using ProcessMap = std::map<uint32_t, ProcessItem*>;

// A new wide key from a narrow image name, each byte widened to one character (the names are
// single-byte text). Null for a null name. Raises std::bad_alloc when memory runs out.
wchar_t* make_catalogue_key(const char* name);
// Releases a key from make_catalogue_key (null is fine).
void release_catalogue_key(wchar_t* key);

class CProcessList {
 public:
  // Builds the catalogue (19 rows) and an empty process map. Raises std::bad_alloc.
  CProcessList();

  // Scans every process of the host into m_processMap. Writes one message to the page for a
  // failure; false when the scan ended on one (nothing is to be rendered), true otherwise.
  bool getprocesslist();
  // Writes the selection list of m_processMap to the page, Perl interpreters first. Always true.
  bool printprocesslist();

  uint32_t m_processIds[kMaxProcessIds];  // filled by the first enumeration
  uint32_t m_bytesReturned;               // bytes the latest enumeration filled
  CatalogueMap m_defaultProcessMap;       // the catalogue: image name -> record
  CatalogueMap::iterator m_defaultIter;   // the scan's latest catalogue lookup
  ProcessMap m_processMap;                // running suite processes: pid -> record
  ProcessMap::iterator m_processIter;     // the renderer's cursor
};
