#include "config_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "common/settings.h"

namespace ptxtest {

std::string write_config_dir(const std::string& xml) {
  // Below the working directory (the test's build directory), as the suite's paths are.
  std::string pattern = "ptxconfig.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  const std::string file = pattern + "/pxconfig.xml";
  FILE* f = std::fopen(file.c_str(), "wb");
  if (f == nullptr) throw std::runtime_error("cannot write " + file);
  std::fwrite(xml.data(), 1, xml.size(), f);
  std::fclose(f);
  return pattern;
}

std::string use_config(const std::string& xml) {
  std::string dir = write_config_dir(xml);
  put_params_dir(dir.c_str());
  return dir;
}

}  // namespace ptxtest
