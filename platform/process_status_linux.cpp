// The process-status service over the Linux process filesystem (/proc).
//
// A process handle is a snapshot taken when the process is opened: its exe link is read then,
// in one call, so a pid reused later cannot be mistaken for the process that was opened.
#include "platform/process_status.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

// Answers process queries from /proc behind a swappable table of function pointers, to which the
// public functions at the end forward. A caller loads the library first, which checks that /proc
// is mounted, then asks for the query functions by name. Listing needs the library still loaded;
// the two module queries need an open process handle instead and answer from what was stored at
// opening. The load count, the list of open handles and the last error are plain globals without a
// lock, so callers must serialize their calls.
constexpr long kProcSuperMagic = 0x9fa0;  // PROC_SUPER_MAGIC
constexpr PsModule kExecutableModule = 1;
constexpr char kDeletedSuffix[] = " (deleted)";

int last_error = 0;

// Returns 0 so that a failing function can record its code and return in one statement. Success
// never resets the code, so it means something only right after a failure.
int fail(int code) {
  last_error = code;
  return 0;
}

}  // namespace

struct PsLibrary {
  int loads = 0;
};

struct PsProcess {
  PsProcess* prev;
  PsProcess* next;
  uint32_t pid;
  // A handle can be open and still carry an error here: the module queries report it later, while
  // opening itself succeeds.
  int module_error;  // why the executable cannot be read; 0 when name holds its base name
  char name[260];
};

namespace {

PsLibrary the_library;
PsProcess* open_processes = nullptr;  // every handle OpenProcess gave out and not yet closed

// Compares addresses only and never reads through the argument, so null or an already closed
// handle can be passed.
bool is_open(const PsProcess* process) {
  for (const PsProcess* p = open_processes; p != nullptr; p = p->next) {
    if (p == process) return true;
  }
  return false;
}

bool is_loaded(const PsLibrary* library) {
  return library == &the_library && the_library.loads > 0;
}

// Inserts id into the ascending ids[0..*count), keeping at most capacity of the smallest.
void keep_smallest(uint32_t id, uint32_t* ids, uint32_t capacity, uint32_t* count) {
  uint32_t n = *count;
  // With capacity 3 and ids {5, 9, 12}, id 7 finds at = 1, n drops to 2, 9 moves over 12 and the
  // result is {5, 7, 9}. A capacity of 0 stores nothing, since both branches then fail.
  if (n > 0 && id < ids[n - 1]) {
    uint32_t at = n;
    while (at > 0 && ids[at - 1] > id) --at;
    if (at < n && ids[at] == id) return;
    if (n == capacity) --n;  // the largest falls out
    std::memmove(ids + at + 1, ids + at, (n - at) * sizeof *ids);
    ids[at] = id;
    *count = n + 1;
  } else if (n < capacity && (n == 0 || id != ids[n - 1])) {
    ids[n] = id;
    *count = n + 1;
  }
}

// The process id a /proc entry names, or 0 when it names none.
uint32_t pid_of_entry(const char* entry) {
  uint64_t pid = 0;
  for (const char* p = entry; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return 0;
    pid = pid * 10 + static_cast<uint64_t>(*p - '0');
    // Checked after each digit, so the 64-bit sum cannot wrap however long the name is:
    // "4294967296" gives 0.
    if (pid > UINT32_MAX) return 0;
  }
  return static_cast<uint32_t>(pid);
}

int host_EnumProcesses(uint32_t* ids, uint32_t size, uint32_t* bytes_returned) {
  if (ids == nullptr || bytes_returned == nullptr) return fail(EINVAL);
  if (!is_loaded(&the_library)) return fail(EBADF);
  DIR* dir = opendir("/proc");
  if (dir == nullptr) return fail(errno);
  // Rounds down to whole ids: a size of 10 bytes holds two. A full buffer succeeds too, so a
  // returned byte count equal to that capacity may mean that larger pids were left out.
  const uint32_t capacity = size / sizeof *ids;
  uint32_t count = 0;
  // readdir returns null both at the end and on error; only errno tells them apart, so it must be
  // 0 beforehand.
  errno = 0;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    uint32_t pid = pid_of_entry(entry->d_name);
    if (pid != 0) keep_smallest(pid, ids, capacity, &count);
  }
  // Saved before closedir, which may change errno.
  int err = errno;
  closedir(dir);
  if (err != 0) return fail(err);
  *bytes_returned = count * static_cast<uint32_t>(sizeof *ids);
  return 1;
}

int host_EnumProcessModules(PsProcess* process, PsModule* modules, uint32_t size,
                            uint32_t* needed) {
  if (!is_open(process) || needed == nullptr) return fail(EINVAL);
  if (process->module_error != 0) return fail(process->module_error);
  *needed = sizeof(PsModule);
  // A null or too small buffer still succeeds, with the needed size reported, so a caller can ask
  // for the size first.
  if (modules != nullptr && size >= sizeof(PsModule)) modules[0] = kExecutableModule;
  return 1;
}

uint32_t host_GetModuleBaseNameA(PsProcess* process, PsModule module, char* name,
                                 uint32_t size) {
  if (!is_open(process) || module != kExecutableModule || name == nullptr || size == 0) {
    return static_cast<uint32_t>(fail(EINVAL));
  }
  if (process->module_error != 0) return static_cast<uint32_t>(fail(process->module_error));
  size_t length = std::strlen(process->name);
  // A long name is cut to leave room for the terminator, which the returned length excludes. The
  // subtraction cannot wrap because a size of 0 was refused above.
  if (length > size - 1) length = size - 1;
  std::memcpy(name, process->name, length);
  name[length] = '\0';
  return static_cast<uint32_t>(length);
}

PsLibrary* host_LoadLibraryA(const char* name) {
  if (name == nullptr || (strcasecmp(name, "PSAPI") != 0 && strcasecmp(name, "PSAPI.DLL") != 0)) {
    fail(ENOENT);
    return nullptr;
  }
  struct statfs fs;
  if (statfs("/proc", &fs) != 0) {
    fail(errno);
    return nullptr;
  }
  if (static_cast<long>(fs.f_type) != kProcSuperMagic) {
    fail(ENODEV);  // something is there, but no process filesystem
    return nullptr;
  }
  // Each successful load returns the same object and needs its own FreeLibrary; the object counts
  // as loaded until the count is back to 0.
  ++the_library.loads;
  return &the_library;
}

PsProc host_GetProcAddress(PsLibrary* library, const char* name) {
  if (!is_loaded(library) || name == nullptr) {
    fail(EINVAL);
    return nullptr;
  }
  if (std::strcmp(name, "EnumProcesses") == 0) {
    // The cast erases the signature, so the caller must cast back to the function's exact type
    // before calling it.
    return reinterpret_cast<PsProc>(&host_EnumProcesses);
  }
  if (std::strcmp(name, "EnumProcessModules") == 0) {
    return reinterpret_cast<PsProc>(&host_EnumProcessModules);
  }
  if (std::strcmp(name, "GetModuleBaseNameA") == 0) {
    return reinterpret_cast<PsProc>(&host_GetModuleBaseNameA);
  }
  fail(ENOSYS);
  return nullptr;
}

int host_FreeLibrary(PsLibrary* library) {
  if (!is_loaded(library)) return fail(EINVAL);
  --library->loads;
  return 1;
}

// The first parameter stays unnamed: called access, it would hide the access() function used
// below.
PsProcess* host_OpenProcess(uint32_t /*access*/, int /*inherit*/, uint32_t pid) {
  if (pid == 0) {
    fail(EINVAL);
    return nullptr;
  }
  char path[32];
  std::snprintf(path, sizeof path, "/proc/%u/exe", pid);
  char target[4097];
  // readlink adds no terminator and cuts silently, so a result filling the whole buffer is treated
  // as too long, and a shorter one leaves room for the terminator.
  ssize_t n = readlink(path, target, sizeof target);
  int module_error = 0;
  if (n < 0) {
    // Other failures, such as a link this user may not read, still give a handle; only a vanished
    // process makes opening fail.
    module_error = errno;
    if (module_error == ENOENT) {
      // No exe link: a kernel thread or a zombie, unless the process itself is gone.
      std::snprintf(path, sizeof path, "/proc/%u", pid);
      if (access(path, F_OK) != 0) {
        fail(errno);
        return nullptr;
      }
    }
  } else if (static_cast<size_t>(n) >= sizeof target) {
    module_error = ENAMETOOLONG;
  } else {
    target[n] = '\0';
  }
  PsProcess* process = static_cast<PsProcess*>(std::malloc(sizeof(PsProcess)));
  if (process == nullptr) {
    fail(ENOMEM);
    return nullptr;
  }
  process->pid = pid;
  process->module_error = module_error;
  process->name[0] = '\0';
  if (module_error == 0 && process_image_name(target, process->name, sizeof process->name) == 0) {
    process->module_error = ENOENT;
  }
  process->prev = nullptr;
  process->next = open_processes;
  if (open_processes != nullptr) open_processes->prev = process;
  open_processes = process;
  return process;
}

int host_CloseHandle(PsProcess* process) {
  // Must come before any access to the links, since a closed handle's memory is already freed.
  if (!is_open(process)) return fail(EBADF);
  if (process->prev != nullptr) {
    process->prev->next = process->next;
  } else {
    open_processes = process->next;
  }
  if (process->next != nullptr) process->next->prev = process->prev;
  std::free(process);
  return 1;
}

int host_GetLastError() { return last_error; }

// Filled by position, so the order must match the members of ProcessStatusOps.
const ProcessStatusOps host_ops = {
    host_LoadLibraryA, host_GetProcAddress, host_FreeLibrary,
    host_OpenProcess,  host_CloseHandle,    host_GetLastError,
};

const ProcessStatusOps* installed_ops = &host_ops;

}  // namespace

size_t process_image_name(const char* exe_path, char* name, size_t size) {
  if (size == 0) return 0;
  name[0] = '\0';
  if (exe_path == nullptr) return 0;
  const char* base = std::strrchr(exe_path, '/');
  base = base != nullptr ? base + 1 : exe_path;
  size_t length = std::strlen(base);
  const size_t suffix = sizeof kDeletedSuffix - 1;
  // Linux appends this suffix to the link once the executable is unlinked. A name that is nothing
  // but the suffix is kept.
  if (length > suffix && std::memcmp(base + length - suffix, kDeletedSuffix, suffix) == 0) {
    length -= suffix;
  }
  if (length == 0) return 0;
  // Judged on the full name, before any cut: "/usr/bin/game (deleted)" gives "game.exe", "a.out"
  // stays as it is, and "game" with a size of 6 gives "game.".
  const bool has_dot = std::memchr(base, '.', length) != nullptr;
  size_t written = length < size - 1 ? length : size - 1;
  std::memcpy(name, base, written);
  if (!has_dot) {
    const char exe[] = ".exe";
    size_t extra = sizeof exe - 1;
    if (extra > size - 1 - written) extra = size - 1 - written;
    std::memcpy(name + written, exe, extra);
    written += extra;
  }
  name[written] = '\0';
  return written;
}

PsLibrary* LoadLibraryA(const char* name) { return installed_ops->LoadLibraryA(name); }
PsProc GetProcAddress(PsLibrary* library, const char* name) {
  return installed_ops->GetProcAddress(library, name);
}
int FreeLibrary(PsLibrary* library) { return installed_ops->FreeLibrary(library); }
PsProcess* OpenProcess(uint32_t access, int inherit, uint32_t pid) {
  return installed_ops->OpenProcess(access, inherit, pid);
}
int CloseHandle(PsProcess* process) { return installed_ops->CloseHandle(process); }
int GetLastError() { return installed_ops->GetLastError(); }

const ProcessStatusOps& host_process_status_ops() { return host_ops; }

// Null puts the host table back. The table is kept by pointer, so it must outlive its use; the
// returned one lets a caller restore the previous state.
const ProcessStatusOps* set_process_status_ops(const ProcessStatusOps* ops) {
  const ProcessStatusOps* before = installed_ops;
  installed_ops = ops != nullptr ? ops : &host_ops;
  return before;
}
