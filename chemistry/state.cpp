// The process chemistry state (the library's globals) and the storage of a value build's.
#include "chemistry/state.h"

#include <cstdlib>

#include "chemconfig/config_document.h"
#include "chemconfig/config_loader.h"
#include "chemistry/state_storage.h"
#include "common/settings.h"

namespace chemistry_state {

// Initialised by position: the entries must follow the member order of ChemistryState, which the
// shared field lists ensure, with the process flag and the build pointer last.
ChemistryState process_state = {
#define PTX_PROCESS_GLOBAL(type, name) ::name,
    PTX_STATE_GLOBALS(PTX_PROCESS_GLOBAL)
#undef PTX_PROCESS_GLOBAL
#define PTX_PROCESS_INTERNAL(type, name) process::name,
    PTX_STATE_INTERNALS(PTX_PROCESS_INTERNAL)
#undef PTX_PROCESS_INTERNAL
    true,
    nullptr,
};

// Binds each reference in state_ to this object's own member of that name, so state_ must not
// outlive the object.
StateStorage::StateStorage()
    : state_{
#define PTX_STORED(type, name) name##_,
          PTX_STATE_GLOBALS(PTX_STORED) PTX_STATE_INTERNALS(PTX_STORED)
#undef PTX_STORED
              false,
          &build_} {}

StateStorage::~StateStorage() {
  // A block freed earlier must have left the set by now, or it would be freed twice.
  for (void* memory : build_.allocations) std::free(memory);
}

const char* StateStorage::keep(std::string text) {
  // Each text gets its own heap string, so the pointer returned stays valid when texts_ grows; a
  // short string held by value could move along with its characters.
  texts_.push_back(std::make_unique<std::string>(std::move(text)));
  return texts_.back()->c_str();
}

}  // namespace chemistry_state
