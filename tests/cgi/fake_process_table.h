// A fake process table behind the process-status seam: the scan sees exactly these processes,
// and any one operation can be made to fail with a chosen error code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/process_status.h"

namespace ptxtest {

struct FakeProcess {
  uint32_t pid;
  std::string name;      // base name as the host gives it
  int open_error = 0;    // non-zero: OpenProcess fails with this code
  int module_error = 0;  // non-zero: EnumProcessModules fails
  int name_error = 0;    // non-zero: GetModuleBaseNameA fails
  int close_error = 0;   // non-zero: CloseHandle fails
};

// Operations that fail for the whole table.
enum class FakeFailure { None, Load, ResolveEnumProcesses, ResolveEnumProcessModules,
                         ResolveGetModuleBaseName, Enumerate };

// What the scan passed to the service, for checking its calls.
struct FakeCalls {
  std::string library_name;
  std::vector<uint32_t> enum_sizes;  // the buffer size of each enumeration, in order
  uint32_t module_size = 0;
  uint32_t name_size = 0;
  int opened = 0;
  int closed = 0;  // successful closes
  int freed = 0;
};

// Installs itself while it lives (one at a time); the host's operations come back afterwards.
class FakeProcessTable {
 public:
  explicit FakeProcessTable(std::vector<FakeProcess> processes,
                            FakeFailure failure = FakeFailure::None, int failure_code = 0);
  ~FakeProcessTable();
  FakeProcessTable(const FakeProcessTable&) = delete;
  FakeProcessTable& operator=(const FakeProcessTable&) = delete;

  const FakeCalls& calls() const { return calls_; }

 private:
  static PsLibrary* load(const char* name);
  static PsProc resolve(PsLibrary* library, const char* name);
  static int free_library(PsLibrary* library);
  static PsProcess* open(uint32_t access, int inherit, uint32_t pid);
  static int close(PsProcess* process);
  static int last_error();
  static int enum_processes(uint32_t* ids, uint32_t size, uint32_t* bytes_returned);
  static int enum_modules(PsProcess* process, PsModule* modules, uint32_t size, uint32_t* needed);
  static uint32_t base_name(PsProcess* process, PsModule module, char* name, uint32_t size);
  static const FakeProcess* process_of(PsProcess* process);
  static int fail(int code);

  std::vector<FakeProcess> processes_;
  FakeFailure failure_;
  int failure_code_;
  int last_error_ = 0;
  FakeCalls calls_;
  const ProcessStatusOps* previous_;
};

}  // namespace ptxtest
