/*
 * Stands in for the host's process-status operations by answering them from a list of processes
 * held in memory. The constructor hands a table of static functions to set_process_status_ops, and
 * each of these finds the live object through the file-level pointer current. A scan's calls then
 * flow through them: they record what they were passed, apply the chosen failure, and otherwise
 * answer from the list. Failing operations store a code that last_error returns later; success
 * leaves that code unchanged.
 */
#include "fake_process_table.h"

#include <cstring>
#include <stdexcept>

namespace ptxtest {

namespace {
FakeProcessTable* current = nullptr;
// Only compared, never dereferenced, so any distinctive non-null value serves.
PsLibrary* const kFakeLibrary = reinterpret_cast<PsLibrary*>(0x5a5a0);
// A process handle is 1 + the process's index in the table, as a pointer.
PsProcess* handle_of(size_t index) { return reinterpret_cast<PsProcess*>(index + 1); }
// A null handle wraps round to the largest size_t, which process_of rejects as out of range.
size_t index_of(PsProcess* process) { return reinterpret_cast<size_t>(process) - 1; }
}  // namespace

FakeProcessTable::FakeProcessTable(std::vector<FakeProcess> processes, FakeFailure failure,
                                   int failure_code)
    : processes_(std::move(processes)), failure_(failure), failure_code_(failure_code) {
  // Throwing here leaves the first table installed, since the destructor of a half-built object
  // does not run.
  if (current != nullptr) throw std::logic_error("one fake process table at a time");
  current = this;
  // Room for the calls a scan makes, so that recording them allocates nothing while it runs
  // (the allocation-failure tests count the scan's own allocations).
  calls_.enum_sizes.reserve(32);
  // Static, so the pointer handed over stays valid after the constructor returns.
  static const ProcessStatusOps ops = {load, resolve, free_library, open, close, last_error};
  previous_ = set_process_status_ops(&ops);
}

FakeProcessTable::~FakeProcessTable() {
  // The earlier operations go back before current is cleared, because the fake ones dereference
  // it.
  set_process_status_ops(previous_);
  current = nullptr;
}

// Returns 0 so that operations with a numeric result can fail in one statement; those returning
// pointers call it and then return nullptr.
int FakeProcessTable::fail(int code) {
  current->last_error_ = code;
  return 0;
}

PsLibrary* FakeProcessTable::load(const char* name) {
  current->calls_.library_name = name;
  if (current->failure_ == FakeFailure::Load) {
    fail(current->failure_code_);
    return nullptr;
  }
  return kFakeLibrary;
}

PsProc FakeProcessTable::resolve(PsLibrary* library, const char* name) {
  if (library != kFakeLibrary) {
    fail(-1);
    return nullptr;
  }
  const struct {
    const char* name;
    FakeFailure failure;
    PsProc proc;
  } operations[] = {
      {"EnumProcesses", FakeFailure::ResolveEnumProcesses,
       reinterpret_cast<PsProc>(&enum_processes)},
      {"EnumProcessModules", FakeFailure::ResolveEnumProcessModules,
       reinterpret_cast<PsProc>(&enum_modules)},
      {"GetModuleBaseNameA", FakeFailure::ResolveGetModuleBaseName,
       reinterpret_cast<PsProc>(&base_name)},
  };
  for (const auto& op : operations) {
    if (std::strcmp(name, op.name) != 0) continue;
    if (current->failure_ == op.failure) {
      fail(current->failure_code_);
      return nullptr;
    }
    return op.proc;
  }
  fail(-2);
  return nullptr;
}

int FakeProcessTable::free_library(PsLibrary* library) {
  if (library != kFakeLibrary) return fail(-1);
  ++current->calls_.freed;
  return 1;
}

int FakeProcessTable::enum_processes(uint32_t* ids, uint32_t size, uint32_t* bytes_returned) {
  current->calls_.enum_sizes.push_back(size);
  if (current->failure_ == FakeFailure::Enumerate) return fail(current->failure_code_);
  uint32_t count = 0;
  for (const FakeProcess& p : current->processes_) {
    // Ids that do not fit are dropped and the call still succeeds: with size 8 and three
    // processes, two ids are written and 8 bytes reported.
    if ((count + 1) * sizeof *ids > size) break;
    ids[count++] = p.pid;
  }
  *bytes_returned = count * static_cast<uint32_t>(sizeof *ids);
  return 1;
}

const FakeProcess* FakeProcessTable::process_of(PsProcess* process) {
  const size_t index = index_of(process);
  return index < current->processes_.size() ? &current->processes_[index] : nullptr;
}

PsProcess* FakeProcessTable::open(uint32_t /*access*/, int /*inherit*/, uint32_t pid) {
  for (size_t i = 0; i < current->processes_.size(); ++i) {
    const FakeProcess& p = current->processes_[i];
    if (p.pid != pid) continue;
    if (p.open_error != 0) break;
    ++current->calls_.opened;
    return handle_of(i);
  }
  fail(87);
  return nullptr;
}

int FakeProcessTable::close(PsProcess* process) {
  const FakeProcess* p = process_of(process);
  if (p == nullptr) return fail(6);
  // A failed close leaves the closed count as it was.
  if (p->close_error != 0) return fail(p->close_error);
  ++current->calls_.closed;
  return 1;
}

int FakeProcessTable::last_error() { return current->last_error_; }

int FakeProcessTable::enum_modules(PsProcess* process, PsModule* modules, uint32_t size,
                                   uint32_t* needed) {
  current->calls_.module_size = size;
  const FakeProcess* p = process_of(process);
  if (p == nullptr) return fail(6);
  if (p->module_error != 0) return fail(p->module_error);
  *needed = sizeof *modules;
  // The same 7 is the one module base_name accepts.
  if (size >= sizeof *modules) *modules = 7;
  return 1;
}

uint32_t FakeProcessTable::base_name(PsProcess* process, PsModule module, char* name,
                                     uint32_t size) {
  current->calls_.name_size = size;
  const FakeProcess* p = process_of(process);
  if (p == nullptr || module != 7) return static_cast<uint32_t>(fail(6));
  if (p->name_error != 0) return static_cast<uint32_t>(fail(p->name_error));
  // Leaves room for the terminator: "perl.exe" with size 5 gives "perl" and returns 4.
  size_t length = p->name.size() < size - 1 ? p->name.size() : size - 1;
  std::memcpy(name, p->name.data(), length);
  name[length] = '\0';
  return static_cast<uint32_t>(length);
}

}  // namespace ptxtest
