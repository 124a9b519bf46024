// Internal to the library: the storage of a value build's chemistry state, one of each field of
// the state, with the ChemistryState that refers to them. Its memory goes with it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chemistry/state.h"
#include "formula/symbol_index.h"

namespace chemistry_state {

class StateStorage {
 public:
  StateStorage();
  ~StateStorage();
  StateStorage(const StateStorage&) = delete;
  StateStorage& operator=(const StateStorage&) = delete;

  ChemistryState& state() { return state_; }
  const ChemistryState& state() const { return state_; }
  Build& build() { return build_; }

  // Texts the fields point into (settings, names), kept for the storage's lifetime.
  const char* keep(std::string text);
  // The name lists the setup is given, kept here.
  std::vector<std::string> fixed_names, variable_names;
  std::vector<const char*> fixed_pointers, variable_pointers;
  CXmlChildIndex index;  // the modification index the state's modification_index points to

#define PTX_HOLD(type, name) type name##_{};
  PTX_STATE_GLOBALS(PTX_HOLD)
  PTX_STATE_INTERNALS(PTX_HOLD)
#undef PTX_HOLD

 private:
  std::vector<std::unique_ptr<std::string>> texts_;
  Build build_;
  ChemistryState state_;
};

}  // namespace chemistry_state
