#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "cgi/page_entry.h"
#include "cgi/process_list.h"
#include "common/html_escape.h"
#include "platform/process_status.h"

namespace {

constexpr int kScanMessageSize = 1024;
constexpr uint32_t kProcessAllAccess = 0x1F0FFF;

// Image-name marks of the suite's programs, tested as substrings of the lower-cased name.
const char* const kSuiteMarks[] = {".cgi", "perl.exe", "perl64.exe", "java.exe"};

// The service's operations in the order they are resolved, each with the message for a name
// the service does not resolve.
const struct {
  const char* name;
  const char* failure;
} kOperations[] = {
    {"EnumProcesses", "Error in finding the EnumProcesses function the PSAPI library. dwErr = %d"},
    {"EnumProcessModules",
     "Error in finding the EnumProcessModules function the PSAPI library. dwErr = %d"},
    {"GetModuleBaseNameA",
     "Error in finding the GetModuleBaseName function the PSAPI library. dwErr = %d"},
};
enum { kEnumProcesses, kEnumProcessModules, kGetModuleBaseName, kOperationCount };
static_assert(sizeof kOperations / sizeof kOperations[0] == kOperationCount, "one row each");

constexpr char kKeyNotFound[] = "Error in finding the key %s in the default PX process map";
constexpr char kNullRecord[] =
    "Unexpected Error: the item pointer retrieved from in the default PX process map is NULL "
    "with key = %s";
constexpr char kCloseFailed[] = "Failed to Close the handle for process %s (Process ID: %u)\n";

bool has_suite_mark(const char* name) {
  for (const char* mark : kSuiteMarks) {
    if (std::strstr(name, mark) != nullptr) return true;
  }
  return false;
}

// Lower-cases name in place, in the process's locale (the C locale: this program sets none).
void lower_case(char* name) {
  for (char* p = name; *p != '\0'; ++p) {
    *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  }
}

void write_message(const char* message) { std::fputs(message, g_pageStream); }

// Writes the message for a failure with an error code.
void write_error(char (&message)[kScanMessageSize], const char* format, int code) {
  std::snprintf(message, sizeof message, format, code);
  write_message(message);
}

// Room for a process name escaped for the page, such that the message around it (its format
// less the conversions, plus up to extra characters they yield) fits the message buffer whole.
constexpr size_t name_room(size_t format_size, size_t conversions, size_t extra) {
  return kScanMessageSize - (format_size - 1 - 2 * conversions + extra);
}
constexpr size_t kKeyNotFoundRoom = name_room(sizeof kKeyNotFound, 1, 0);
constexpr size_t kNullRecordRoom = name_room(sizeof kNullRecord, 1, 0);
constexpr size_t kCloseFailedRoom = name_room(sizeof kCloseFailed, 2, 10);

// Writes the message format filled with name, escaped for the page into room characters.
template <size_t room>
void write_name_message(char (&message)[kScanMessageSize], const char* format, const char* name) {
  char escaped[room];
  html_escape(name, escaped, sizeof escaped);
  std::snprintf(message, sizeof message, format, escaped);
  write_message(message);
}

// Records the suite process pid, whose lower-cased image name is name, in list.m_processMap
// with the catalogue's description. False, with the message written, when the catalogue is
// empty or has no usable row for the name.
bool record_suite_process(CProcessList& list, uint32_t pid, const char* name,
                          char (&message)[kScanMessageSize]) {
  std::unique_ptr<ProcessItem> item(new ProcessItem());
  item->pid = pid;
  std::memcpy(item->name, name, sizeof item->name);
  item->name[sizeof item->name - 1] = '\0';

  if (list.m_defaultProcessMap.empty()) {
    write_message("Error: the default PX process map is empty");
    return false;
  }
  wchar_t* key = make_catalogue_key(name);
  list.m_defaultIter = list.m_defaultProcessMap.find(key);
  release_catalogue_key(key);
  if (list.m_defaultIter == list.m_defaultProcessMap.end()) {
    write_name_message<kKeyNotFoundRoom>(message, kKeyNotFound, name);
    return false;
  }
  const ProcessItem* row = list.m_defaultIter->second;
  if (row == nullptr) {
    write_name_message<kNullRecordRoom>(message, kNullRecord, name);
    return false;
  }
  std::memcpy(item->description, row->description, sizeof item->description);
  item->description[sizeof item->description - 1] = '\0';
  list.m_processMap[pid] = item.release();
  return true;
}

// The service's operations the scan calls, once resolved.
struct ScanOperations {
  EnumProcessesProc enumProcesses;
  EnumProcessModulesProc enumProcessModules;
  GetModuleBaseNameAProc getModuleBaseName;
};

// Resolves the service's operations into *ops. False, with the message written, for the first
// name the service does not resolve.
bool resolve_operations(PsLibrary* library, ScanOperations* ops,
                        char (&message)[kScanMessageSize]) {
  PsProc operations[kOperationCount];
  for (int i = 0; i < kOperationCount; ++i) {
    operations[i] = GetProcAddress(library, kOperations[i].name);
    if (operations[i] == nullptr) {
      write_error(message, kOperations[i].failure, GetLastError());
      return false;
    }
  }
  ops->enumProcesses = reinterpret_cast<EnumProcessesProc>(operations[kEnumProcesses]);
  ops->enumProcessModules =
      reinterpret_cast<EnumProcessModulesProc>(operations[kEnumProcessModules]);
  ops->getModuleBaseName = reinterpret_cast<GetModuleBaseNameAProc>(operations[kGetModuleBaseName]);
  return true;
}

// Enumerates the processes into list.m_processIds, or into *grown when they do not fit: while
// an enumeration fills its buffer whole there may be more processes, so it runs again into a
// buffer twice the size, and every process of a busy host is examined. Sets *ids and *count to
// what was filled; false, with the message written, when the enumeration fails.
bool enumerate_processes(CProcessList& list, EnumProcessesProc enumProcesses,
                         std::vector<uint32_t>* grown, const uint32_t** ids, uint32_t* count,
                         char (&message)[kScanMessageSize]) {
  uint32_t* buffer = list.m_processIds;
  uint32_t size = sizeof list.m_processIds;
  for (;;) {
    if (!enumProcesses(buffer, size, &list.m_bytesReturned)) {
      write_error(message, "Error in enumerating the processes. dwErr = %d", GetLastError());
      return false;
    }
    if (list.m_bytesReturned < size || size > UINT32_MAX / 2) break;
    grown->resize(2 * size / sizeof *buffer);
    buffer = grown->data();
    size = static_cast<uint32_t>(grown->size() * sizeof *buffer);
  }
  *ids = buffer;
  *count = list.m_bytesReturned / sizeof *buffer;
  if (*count > size / sizeof *buffer) *count = size / sizeof *buffer;  // never past the buffer
  return true;
}

// Examines process pid: opens it, reads its image name and records it when it is a suite
// program, then closes it (a failed close is reported and the scan goes on). A process that
// cannot be opened or whose name cannot be read is skipped. False, with the message written,
// when recording fails: the scan ends there.
bool examine_process(CProcessList& list, const ScanOperations& ops, uint32_t pid,
                     char (&message)[kScanMessageSize]) {
  PsProcess* process = OpenProcess(kProcessAllAccess, 0, pid);
  if (process == nullptr) return true;
  char name[kProcessNameSize] = {};
  PsModule module = 0;
  uint32_t needed = 0;
  if (ops.enumProcessModules(process, &module, sizeof module, &needed) &&
      ops.getModuleBaseName(process, module, name, sizeof name)) {
    lower_case(name);
    if (has_suite_mark(name) && !record_suite_process(list, pid, name, message)) return false;
  } else {
    name[0] = '\0';  // whatever a failed read left there is no name
  }
  if (!CloseHandle(process)) {
    char escaped[kCloseFailedRoom];
    html_escape(name, escaped, sizeof escaped);
    std::snprintf(message, sizeof message, kCloseFailed, escaped, pid);
    write_message(message);
  }
  return true;
}

}  // namespace

bool CProcessList::getprocesslist() {
  char message[kScanMessageSize];
  std::memset(message, 0, sizeof message);
  try {
    PsLibrary* library = LoadLibraryA("PSAPI");
    if (library == nullptr) {
      write_error(message, "getprocesslist: Error LoadLibrary of PSAPI, dwErr = %d",
                  GetLastError());
      return false;
    }
    ScanOperations ops;
    if (!resolve_operations(library, &ops, message)) return false;
    std::vector<uint32_t> grown;
    const uint32_t* ids = nullptr;
    uint32_t count = 0;
    if (!enumerate_processes(*this, ops.enumProcesses, &grown, &ids, &count, message)) {
      return false;
    }
    for (uint32_t index = 0; index < count; ++index) {
      if (!examine_process(*this, ops, ids[index], message)) return false;
    }
    FreeLibrary(library);
    return true;
  } catch (...) {
    write_message("Unexpected Error");
    return true;
  }
}
