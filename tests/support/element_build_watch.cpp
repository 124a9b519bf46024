// The link-time wrap behind element_build_watch.h: the linker's --wrap of the mangled name of
// void ensure_elements_loaded() sends its callers to __wrap_... and gives __real_... the
// library's definition.
#include "support/element_build_watch.h"

extern "C" void __real__Z22ensure_elements_loadedv();
extern "C" void __wrap__Z22ensure_elements_loadedv() { ptxtest::watch_ensure_elements_loaded(); }

namespace ptxtest {

void real_ensure_elements_loaded() { __real__Z22ensure_elements_loadedv(); }

}  // namespace ptxtest
