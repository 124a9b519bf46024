// Configuration fixtures for tests: a pxconfig.xml written into a fresh directory.
#pragma once

#include <string>

namespace ptxtest {

// Creates a new directory below the working directory holding pxconfig.xml with the given
// content and returns its (relative) path. The directory is removed when the process that
// made it exits; ConfigDir removes its directory sooner, when it ends.
std::string write_config_dir(const std::string& xml);

// write_config_dir, then makes the directory the library's parameters directory.
std::string use_config(const std::string& xml);

}  // namespace ptxtest

namespace ptxtest {

// A parameters directory holding pxconfig.xml, made below the working directory and removed
// with everything in it when the object ends.
class ConfigDir {
 public:
  explicit ConfigDir(const std::string& xml);
  ~ConfigDir();
  ConfigDir(const ConfigDir&) = delete;
  ConfigDir& operator=(const ConfigDir&) = delete;

  const std::string& path() const { return path_; }
  // Makes this directory the library's parameters directory.
  void use() const;

 private:
  std::string path_;
};

// An <aminoAcids> section whose twenty standard residues have empty formulas (they weigh 0 and
// need no element): what a configuration must hold to load when the test is about something
// else.
extern const char kPlainAminoAcids[];

}  // namespace ptxtest
