#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "cgi/page_entry.h"
#include "cgi/process_list.h"
#include "common/html_escape.h"
#include "platform/process_status.h"

namespace {

constexpr int kScanMessageSize = 1024;
constexpr uint32_t kProcessAllAccess = 0x1F0FFF;

// Image-name marks of the suite's programs, tested as substrings of the lower-cased name.
const char* const kSuiteMarks[] = {".cgi", "perl.exe", "perl64.exe", "java.exe"};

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
    const auto enumProcesses =
        reinterpret_cast<EnumProcessesProc>(GetProcAddress(library, "EnumProcesses"));
    if (enumProcesses == nullptr) {
      write_error(message,
                  "Error in finding the EnumProcesses function the PSAPI library. dwErr = %d",
                  GetLastError());
      return false;
    }
    const auto enumProcessModules =
        reinterpret_cast<EnumProcessModulesProc>(GetProcAddress(library, "EnumProcessModules"));
    if (enumProcessModules == nullptr) {
      write_error(message,
                  "Error in finding the EnumProcessModules function the PSAPI library. dwErr = %d",
                  GetLastError());
      return false;
    }
    const auto getModuleBaseName =
        reinterpret_cast<GetModuleBaseNameAProc>(GetProcAddress(library, "GetModuleBaseNameA"));
    if (getModuleBaseName == nullptr) {
      write_error(message,
                  "Error in finding the GetModuleBaseName function the PSAPI library. dwErr = %d",
                  GetLastError());
      return false;
    }
    if (!enumProcesses(m_processIds, sizeof m_processIds, &m_bytesReturned)) {
      write_error(message, "Error in enumerating the processes. dwErr = %d", GetLastError());
      return false;
    }

    uint32_t count = m_bytesReturned / sizeof m_processIds[0];
    if (count > kMaxProcessIds) count = kMaxProcessIds;  // never past the buffer
    char name[kProcessNameSize];
    std::memset(name, 0, sizeof name);

    for (uint32_t index = 0; index < count; ++index) {
      const uint32_t pid = m_processIds[index];
      PsProcess* process = OpenProcess(kProcessAllAccess, 0, pid);
      if (process == nullptr) continue;

      PsModule module = 0;
      uint32_t needed = 0;
      if (enumProcessModules(process, &module, sizeof module, &needed) &&
          getModuleBaseName(process, module, name, sizeof name)) {
        lower_case(name);
        if (has_suite_mark(name)) {
          std::unique_ptr<ProcessItem> item(new ProcessItem());
          item->pid = pid;
          std::memcpy(item->name, name, sizeof item->name);
          item->name[sizeof item->name - 1] = '\0';

          if (m_defaultProcessMap.empty()) {
            write_message("Error: the default PX process map is empty");
            return false;
          }
          wchar_t* key = make_catalogue_key(name);
          m_defaultIter = m_defaultProcessMap.find(key);
          release_catalogue_key(key);
          if (m_defaultIter == m_defaultProcessMap.end()) {
            char escaped[kKeyNotFoundRoom];
            html_escape(name, escaped, sizeof escaped);
            std::snprintf(message, sizeof message, kKeyNotFound, escaped);
            write_message(message);
            return false;
          }
          const ProcessItem* row = m_defaultIter->second;
          if (row == nullptr) {
            char escaped[kNullRecordRoom];
            html_escape(name, escaped, sizeof escaped);
            std::snprintf(message, sizeof message, kNullRecord, escaped);
            write_message(message);
            return false;
          }
          std::memcpy(item->description, row->description, sizeof item->description);
          item->description[sizeof item->description - 1] = '\0';
          ProcessItem*& slot = m_processMap[pid];
          slot = item.release();
        }
      }

      if (!CloseHandle(process)) {
        char escaped[kCloseFailedRoom];
        html_escape(name, escaped, sizeof escaped);
        std::snprintf(message, sizeof message, kCloseFailed, escaped, pid);
        write_message(message);
      }
    }
    FreeLibrary(library);
    return true;
  } catch (...) {
    write_message("Unexpected Error");
    return true;
  }
}
