// Configuration fixtures for tests: a pxconfig.xml written into a fresh directory.
#pragma once

#include <string>

namespace ptxtest {

// Creates a new directory below the working directory holding pxconfig.xml with the given
// content and returns its (relative) path.
std::string write_config_dir(const std::string& xml);

// write_config_dir, then makes the directory the library's parameters directory.
std::string use_config(const std::string& xml);

}  // namespace ptxtest
