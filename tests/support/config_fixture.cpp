/*
 * Writes a configuration string as pxconfig.xml into a newly made directory and can point the
 * library's parameters directory at it. Both routes go through make_config_dir and differ in who
 * cleans up: write_config_dir records the directory for removal at process exit, while a ConfigDir
 * removes its own in its destructor. Paths are relative, so the working directory must stay the
 * same until the removal.
 */
#include "config_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

#include "common/settings.h"

namespace ptxtest {

namespace {

// Directories write_config_dir made, with the process that made them: each process removes its
// own when it exits (a child forked by a test leaves its parent's alone).
struct MadeDirs {
  std::vector<std::pair<pid_t, std::string>> dirs;
  static void remove_own() {
    for (const auto& [maker, dir] : made().dirs) {
      // A forked child inherits a copy of this list and the registered exit handler, so without
      // the pid test its exit would delete directories the parent still uses.
      if (maker != getpid()) continue;
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    }
  }
  static MadeDirs& made() {
    // Allocated once and not deleted, so the list still exists when the exit handler walks it.
    static MadeDirs* const kept = [] {
      std::atexit(remove_own);
      return new MadeDirs;
    }();
    return *kept;
  }
};

std::string make_config_dir(const std::string& xml) {
  // Below the working directory (the test's build directory), as the suite's paths are.
  std::string pattern = "ptxconfig.XXXXXX";
  // mkdtemp replaces the six X characters in place, so pattern then holds the directory's real
  // name.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  const std::string file = pattern + "/pxconfig.xml";
  FILE* f = std::fopen(file.c_str(), "wb");
  if (f == nullptr) throw std::runtime_error("cannot write " + file);
  std::fwrite(xml.data(), 1, xml.size(), f);
  std::fclose(f);
  return pattern;
}

}  // namespace

std::string write_config_dir(const std::string& xml) {
  std::string dir = make_config_dir(xml);
  MadeDirs::made().dirs.emplace_back(getpid(), dir);
  return dir;
}

const char kPlainAminoAcids[] =
    "<aminoAcids>"
    "<aa symbol=\"A\" formula=\"\"/><aa symbol=\"C\" formula=\"\"/>"
    "<aa symbol=\"D\" formula=\"\"/><aa symbol=\"E\" formula=\"\"/>"
    "<aa symbol=\"F\" formula=\"\"/><aa symbol=\"G\" formula=\"\"/>"
    "<aa symbol=\"H\" formula=\"\"/><aa symbol=\"I\" formula=\"\"/>"
    "<aa symbol=\"K\" formula=\"\"/><aa symbol=\"L\" formula=\"\"/>"
    "<aa symbol=\"M\" formula=\"\"/><aa symbol=\"N\" formula=\"\"/>"
    "<aa symbol=\"P\" formula=\"\"/><aa symbol=\"Q\" formula=\"\"/>"
    "<aa symbol=\"R\" formula=\"\"/><aa symbol=\"S\" formula=\"\"/>"
    "<aa symbol=\"T\" formula=\"\"/><aa symbol=\"V\" formula=\"\"/>"
    "<aa symbol=\"W\" formula=\"\"/><aa symbol=\"Y\" formula=\"\"/>"
    "</aminoAcids>";

std::string use_config(const std::string& xml) {
  std::string dir = write_config_dir(xml);
  put_params_dir(dir.c_str());
  return dir;
}

ConfigDir::ConfigDir(const std::string& xml) : path_(make_config_dir(xml)) {}

ConfigDir::~ConfigDir() {
  // With an error_code, file system errors are dropped instead of thrown; an exception leaving a
  // destructor would end the program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void ConfigDir::use() const { put_params_dir(path_.c_str()); }

}  // namespace ptxtest
