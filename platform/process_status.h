// The host's process-status service, as the page's process scan uses it.
//
// What the scan needs of the service:
// - It is loaded by name ("PSAPI") and its three operations are resolved by name:
//   "EnumProcesses", "EnumProcessModules", "GetModuleBaseNameA".
// - Enumeration fills a caller's buffer with the ids of the running processes, in ascending
//   order, at most as many as the buffer holds (1024 ids for 4096 bytes), and reports the
//   number of bytes filled.
// - A process that has exited cannot be opened. A process may be opened but its executable
//   unreadable (another user's process, a kernel thread, a process that exits meanwhile): then
//   reading its first module fails. Both are normal outcomes the scan skips silently.
// - The first module of a process is its executable. Its base name is the image name as the
//   host names program images: the last component of the executable's path, without the note
//   that its file has been deleted, with ".exe" appended when the name contains no '.' at all
//   (so an interpreter "perl" reads as "perl.exe", "qxmatch.cgi" stays as it is). At most 259
//   characters, NUL-terminated.
// - Every failing call leaves an error code (errno on this host) for GetLastError.
//
// All of it is single-threaded. Operations return non-zero (or a non-null handle) on success.
#pragma once

#include <cstddef>
#include <cstdint>

struct PsLibrary;  // the loaded service
struct PsProcess;  // an opened process
using PsModule = uint32_t;  // a module of a process; 4 bytes, as the enumeration counts them
using PsProc = void (*)();  // an operation's address, cast to its type below before the call

// The service's operations, as GetProcAddress hands them out.

// Fills ids (size bytes of room) with process ids in ascending order, at most size / 4 of them;
// sets *bytes_returned to the bytes filled. Fails when the process table cannot be read.
using EnumProcessesProc = int (*)(uint32_t* ids, uint32_t size, uint32_t* bytes_returned);
// Stores the process's first module (its executable) in modules when size allows one module,
// and sets *needed to the room one module takes. Fails when the executable cannot be read.
using EnumProcessModulesProc = int (*)(PsProcess* process, PsModule* modules, uint32_t size,
                                       uint32_t* needed);
// Copies the module's base name into name (size characters of room, cut to size - 1 and
// NUL-terminated); returns the number of characters copied, 0 on failure.
using GetModuleBaseNameAProc = uint32_t (*)(PsProcess* process, PsModule module, char* name,
                                            uint32_t size);

// Loads the service by name. Null on failure (an unknown name, or no readable process table).
PsLibrary* LoadLibraryA(const char* name);
// The address of the named operation of a loaded service, or null.
PsProc GetProcAddress(PsLibrary* library, const char* name);
// Releases a loaded service.
int FreeLibrary(PsLibrary* library);
// Opens process pid. The access mask and the inheritance flag are accepted as given; the handle
// is good for the three operations above. Null when the process does not exist (any more).
PsProcess* OpenProcess(uint32_t access, int inherit, uint32_t pid);
// Releases what OpenProcess took. Fails for a handle that is not open.
int CloseHandle(PsProcess* process);
// The error code of the latest failed call.
int GetLastError();

// The image name of an executable from its path as the host reports it (see above) into name
// (size characters of room, at least 1). Returns the length written, 0 when the path names no
// file. A longer name is cut to size - 1 characters.
size_t process_image_name(const char* exe_path, char* name, size_t size);

// The seam: the functions above call through this table. It holds the host's operations unless
// a test installs its own (a fake process table, or an operation made to fail).
struct ProcessStatusOps {
  PsLibrary* (*LoadLibraryA)(const char* name);
  PsProc (*GetProcAddress)(PsLibrary* library, const char* name);
  int (*FreeLibrary)(PsLibrary* library);
  PsProcess* (*OpenProcess)(uint32_t access, int inherit, uint32_t pid);
  int (*CloseHandle)(PsProcess* process);
  int (*GetLastError)();
};

// The host's operations.
const ProcessStatusOps& host_process_status_ops();
// Installs ops (null: the host's again); returns the table that was installed before.
const ProcessStatusOps* set_process_status_ops(const ProcessStatusOps* ops);
