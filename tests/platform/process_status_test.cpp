// The process-status layer over this host's process table.
#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/process_status.h"
#include "support/child_process.h"
#include "support/program_copies.h"

using ptxtest::ProgramCopies;

namespace {

// Image names from executable paths, as the host names program images.
TEST(ProcessImageNameTest, NamesProgramImages) {
  const std::string longest(255, 'x');  // the longest file name this host allows
  struct Row {
    std::string path;
    std::string name;
  } rows[] = {
      {"/usr/bin/perl", "perl.exe"},
      {"/usr/lib/jvm/java-17/bin/java", "java.exe"},
      {"/srv/cgi-bin/qxmatch.cgi", "qxmatch.cgi"},
      {"/srv/cgi-bin/qxmatch.cgi (deleted)", "qxmatch.cgi"},
      {"/usr/bin/perl (deleted)", "perl.exe"},
      {"/opt/x.y/sleep", "sleep.exe"},  // a dot in a directory is not the image's
      {"/usr/bin/python3.11", "python3.11"},
      {"/home/u/.hidden", ".hidden"},
      {"/usr/bin/PERL.EXE", "PERL.EXE"},  // case is the caller's business
      {"/memfd:worker (deleted)", "memfd:worker.exe"},
      {"relative", "relative.exe"},
      {"/x/ (deleted)", " (deleted).exe"},  // nothing before the note: a name of its own
      {"/x/a (deleted) (deleted)", "a (deleted).exe"},
      {"/bin/" + longest, longest + ".exe"},
      {"/srv/", ""},
      {"", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    char name[260];
    size_t length = process_image_name(row.path.c_str(), name, sizeof name);
    EXPECT_EQ(std::string(name), row.name);
    EXPECT_EQ(length, row.name.size());
  }
}

TEST(ProcessImageNameTest, CutsToTheRoomGiven) {
  struct Row {
    size_t size;
    std::string name;
  } rows[] = {{1, ""}, {2, "p"}, {5, "perl"}, {6, "perl."}, {9, "perl.exe"}, {10, "perl.exe"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.size);
    char name[16];
    EXPECT_EQ(process_image_name("/usr/bin/perl", name, row.size), row.name.size());
    EXPECT_EQ(std::string(name), row.name);
  }
  EXPECT_EQ(process_image_name(nullptr, nullptr, 0), 0u);
}

class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    library_ = LoadLibraryA("PSAPI");
    ASSERT_NE(library_, nullptr) << GetLastError();
    enumProcesses_ =
        reinterpret_cast<EnumProcessesProc>(GetProcAddress(library_, "EnumProcesses"));
    enumModules_ =
        reinterpret_cast<EnumProcessModulesProc>(GetProcAddress(library_, "EnumProcessModules"));
    baseName_ =
        reinterpret_cast<GetModuleBaseNameAProc>(GetProcAddress(library_, "GetModuleBaseNameA"));
    ASSERT_NE(enumProcesses_, nullptr);
    ASSERT_NE(enumModules_, nullptr);
    ASSERT_NE(baseName_, nullptr);
  }
  void TearDown() override {
    if (library_ != nullptr) {
      EXPECT_NE(FreeLibrary(library_), 0);
    }
  }

  std::vector<uint32_t> enumerate(uint32_t size) {
    std::vector<uint32_t> ids(size / 4 + 1, 0xdeadbeef);
    uint32_t bytes = 12345;
    EXPECT_NE(enumProcesses_(ids.data(), size, &bytes), 0) << GetLastError();
    EXPECT_EQ(bytes % 4, 0u);
    EXPECT_LE(bytes, size);
    EXPECT_EQ(ids[bytes / 4], 0xdeadbeef) << "wrote past the bytes it reported";
    ids.resize(bytes / 4);
    return ids;
  }

  // The image name of process pid as the scan reads it; "" when the process cannot be opened or
  // read, with *error set to the code.
  std::string image_name(uint32_t pid, int* error = nullptr) {
    int dummy;
    if (error == nullptr) error = &dummy;
    *error = 0;
    PsProcess* process = OpenProcess(0x1F0FFF, 0, pid);
    if (process == nullptr) {
      *error = GetLastError();
      return "";
    }
    PsModule module = 0;
    uint32_t needed = 0;
    char name[260] = "untouched";
    std::string result;
    if (!enumModules_(process, &module, sizeof module, &needed)) {
      *error = GetLastError();
    } else if (baseName_(process, module, name, sizeof name) == 0) {
      *error = GetLastError();
    } else {
      result = name;
    }
    EXPECT_NE(CloseHandle(process), 0);
    return result;
  }

  PsLibrary* library_ = nullptr;
  EnumProcessesProc enumProcesses_ = nullptr;
  EnumProcessModulesProc enumModules_ = nullptr;
  GetModuleBaseNameAProc baseName_ = nullptr;
};

TEST(ServiceLoadTest, LoadsOnlyThePsapiService) {
  struct Row {
    const char* name;
    bool loads;
  } rows[] = {{"PSAPI", true}, {"psapi", true}, {"PSAPI.DLL", true}, {"KERNEL32", false},
              {"", false},     {nullptr, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name ? row.name : "(null)");
    PsLibrary* library = LoadLibraryA(row.name);
    EXPECT_EQ(library != nullptr, row.loads);
    if (library != nullptr) {
      EXPECT_NE(FreeLibrary(library), 0);
    } else {
      EXPECT_EQ(GetLastError(), ENOENT);
    }
  }
}

TEST_F(ServiceTest, ResolvesOnlyItsThreeOperations) {
  EXPECT_EQ(GetProcAddress(library_, "EnumProcessesEx"), nullptr);
  EXPECT_EQ(GetLastError(), ENOSYS);
  EXPECT_EQ(GetProcAddress(library_, "enumprocesses"), nullptr);
  EXPECT_EQ(GetProcAddress(nullptr, "EnumProcesses"), nullptr);
  EXPECT_EQ(GetLastError(), EINVAL);
}

TEST_F(ServiceTest, EnumeratesAscendingIdsIncludingItsOwn) {
  std::vector<uint32_t> ids = enumerate(4096);
  ASSERT_FALSE(ids.empty());
  for (size_t i = 1; i < ids.size(); ++i) EXPECT_LT(ids[i - 1], ids[i]);
  EXPECT_NE(ids[0], 0u);
  if (ids.size() < 1024) {
    EXPECT_NE(std::find(ids.begin(), ids.end(), static_cast<uint32_t>(getpid())), ids.end());
  }
}

// A smaller buffer gets the smallest ids, as many as fit in it.
TEST_F(ServiceTest, FillsAtMostTheBufferWithTheSmallestIds) {
  ProgramCopies copies;
  for (int i = 0; i < 3; ++i) copies.start("filler");
  const std::vector<uint32_t> all = enumerate(4096);
  ASSERT_GE(all.size(), 4u);
  for (uint32_t size : {0u, 3u, 4u, 7u, 8u, 12u}) {
    SCOPED_TRACE(size);
    std::vector<uint32_t> ids = enumerate(size);
    EXPECT_EQ(ids, std::vector<uint32_t>(all.begin(), all.begin() + size / 4));
  }
}

TEST_F(ServiceTest, EnumerationNeedsItsArgumentsAndTheLoadedService) {
  uint32_t ids[4];
  uint32_t bytes = 0;
  EXPECT_EQ(enumProcesses_(nullptr, 16, &bytes), 0);
  EXPECT_EQ(GetLastError(), EINVAL);
  EXPECT_EQ(enumProcesses_(ids, 16, nullptr), 0);
  ASSERT_NE(FreeLibrary(library_), 0);
  library_ = nullptr;
  EXPECT_EQ(enumProcesses_(ids, sizeof ids, &bytes), 0);
  EXPECT_EQ(GetLastError(), EBADF);
}

TEST_F(ServiceTest, ReadsItsOwnImageName) {
  EXPECT_EQ(image_name(static_cast<uint32_t>(getpid())), "platform_process_status_tests.exe");
}

// Real processes, one of them running from a deleted file. Their names carry none of the
// suite's marks: processes with those belong to the page's end-to-end test, which may run at
// the same time.
TEST_F(ServiceTest, ReadsImageNamesOfRunningPrograms) {
  ProgramCopies copies;
  const std::string longest(255, 'z');
  struct Row {
    std::string file;
    bool deleted;
    std::string name;
  } rows[] = {
      {"qxtool.bin", false, "qxtool.bin"}, {"perlish", false, "perlish.exe"},
      {"javac", false, "javac.exe"},       {"qxold.bin", true, "qxold.bin"},
      {"runner", true, "runner.exe"},      {longest, false, longest + ".exe"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file.substr(0, 20));
    pid_t pid = copies.start(row.file, row.deleted);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(image_name(static_cast<uint32_t>(pid)), row.name);
  }
}

// A process that has gone cannot be opened; a zombie can, but has no executable to read.
TEST_F(ServiceTest, ExitedProcessesFailSilently) {
  ProgramCopies copies;
  pid_t pid = copies.start("qxtool.bin");
  ASSERT_GT(pid, 0);
  copies.stop(pid, false);
  int error = 0;
  // Wait until it is a zombie: its executable goes with its memory.
  for (int i = 0; i < 200 && !image_name(static_cast<uint32_t>(pid), &error).empty(); ++i) {
    usleep(5000);
  }
  EXPECT_EQ(image_name(static_cast<uint32_t>(pid), &error), "");
  EXPECT_EQ(error, ENOENT);
  PsProcess* zombie = OpenProcess(0x1F0FFF, 0, static_cast<uint32_t>(pid));
  ASSERT_NE(zombie, nullptr);
  PsModule module = 0;
  uint32_t needed = 0;
  EXPECT_EQ(enumModules_(zombie, &module, sizeof module, &needed), 0);
  EXPECT_EQ(GetLastError(), ENOENT);
  EXPECT_NE(CloseHandle(zombie), 0);

  copies.reap(pid);
  EXPECT_EQ(OpenProcess(0x1F0FFF, 0, static_cast<uint32_t>(pid)), nullptr);
  EXPECT_EQ(GetLastError(), ENOENT);
  EXPECT_EQ(OpenProcess(0x1F0FFF, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), EINVAL);
}

// Every process of the host is either read or skipped with one of the expected codes: gone
// (ENOENT on open), no executable (kernel threads, zombies: ENOENT), another user's (EACCES).
TEST_F(ServiceTest, EveryHostProcessIsReadOrSkippedWithAKnownCode) {
  int read = 0;
  for (uint32_t pid : enumerate(4096)) {
    SCOPED_TRACE(pid);
    int error = 0;
    if (!image_name(pid, &error).empty()) {
      ++read;
    } else {
      EXPECT_TRUE(error == ENOENT || error == EACCES) << error;
    }
  }
  EXPECT_GT(read, 0);
}

// Another user's process can be opened, but its executable cannot be read.
TEST_F(ServiceTest, OtherUsersExecutablesAreUnreadable) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
  ProgramCopies copies;
  pid_t pid = copies.start("perlish");
  ASSERT_GT(pid, 0);
  ptxtest::ChildResult result = ptxtest::run_in_child([&] {
    if (setgid(65534) != 0 || setuid(65534) != 0) std::_Exit(3);
    int error = 0;
    std::string name = image_name(static_cast<uint32_t>(pid), &error);
    std::printf("%s|%d", name.c_str(), error == EACCES ? 1 : 0);
  });
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out, "|1");
}

TEST_F(ServiceTest, ModuleOperationsKeepToTheirBuffers) {
  ProgramCopies copies;
  pid_t pid = copies.start("perlish");
  ASSERT_GT(pid, 0);
  PsProcess* process = OpenProcess(0x1F0FFF, 0, static_cast<uint32_t>(pid));
  ASSERT_NE(process, nullptr);
  PsModule modules[2] = {0, 0};
  uint32_t needed = 0;
  EXPECT_NE(enumModules_(process, modules, 0, &needed), 0);  // no room: only the size needed
  EXPECT_EQ(needed, 4u);
  EXPECT_EQ(modules[0], 0u);
  EXPECT_NE(enumModules_(process, modules, sizeof modules, &needed), 0);
  EXPECT_NE(modules[0], 0u);
  EXPECT_EQ(modules[1], 0u);

  char name[8] = "xxxxxxx";
  EXPECT_EQ(baseName_(process, modules[0], name, 5), 4u);
  EXPECT_STREQ(name, "perl");  // of "perlish.exe"
  EXPECT_EQ(baseName_(process, modules[0], name, 0), 0u);
  EXPECT_EQ(GetLastError(), EINVAL);
  EXPECT_EQ(baseName_(process, modules[0] + 1, name, sizeof name), 0u);
  EXPECT_EQ(GetLastError(), EINVAL);

  EXPECT_NE(CloseHandle(process), 0);
  EXPECT_EQ(CloseHandle(process), 0);  // closed already
  EXPECT_EQ(GetLastError(), EBADF);
  EXPECT_EQ(CloseHandle(nullptr), 0);
  EXPECT_EQ(GetLastError(), EBADF);
}

// Installing a table of operations reroutes every call; null brings the host's back.
TEST(ProcessStatusSeamTest, InstalledOperationsReplaceTheHost) {
  static int loads = 0;
  ProcessStatusOps ops = host_process_status_ops();
  ops.LoadLibraryA = [](const char*) -> PsLibrary* {
    ++loads;
    return nullptr;
  };
  ops.GetLastError = [] { return 4242; };
  EXPECT_EQ(set_process_status_ops(&ops), &host_process_status_ops());
  EXPECT_EQ(LoadLibraryA("PSAPI"), nullptr);
  EXPECT_EQ(GetLastError(), 4242);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(set_process_status_ops(nullptr), &ops);
  PsLibrary* library = LoadLibraryA("PSAPI");
  EXPECT_NE(library, nullptr);
  EXPECT_NE(FreeLibrary(library), 0);
  EXPECT_EQ(loads, 1);
}

}  // namespace
