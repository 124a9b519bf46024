// Watching every call of ensure_elements_loaded from a test program. A program linked through
// ptx_watch_element_builds (tests/CMakeLists.txt) has each call of the library's
// ensure_elements_loaded, its own and the library's, routed at link time to
// ptxtest::watch_ensure_elements_loaded, which the test defines; that calls
// ptxtest::real_ensure_elements_loaded to run the library's own.
#pragma once

namespace ptxtest {

// Defined by the test program: runs in place of every call of ensure_elements_loaded.
void watch_ensure_elements_loaded();

// The library's ensure_elements_loaded itself.
void real_ensure_elements_loaded();

}  // namespace ptxtest
