// The library's version. A consumer may rely on what a version promises: the same major version
// keeps every public declaration and its contract (new ones may come with a new minor version);
// the patch number changes for mends only. The CMake package and the pkg-config file carry the
// same version, read from here.
#pragma once

#define PTXCOMMON_VERSION_MAJOR 2
#define PTXCOMMON_VERSION_MINOR 1
#define PTXCOMMON_VERSION_PATCH 0
#define PTXCOMMON_VERSION "2.1.0"
