// Internal to the library: the plan of a value build, written by the setup steps as they run.
// The process build has no recorder; each hook then does nothing.
#pragma once

#include <string>

#include "chemistry/chemistry.h"
#include "chemistry/state.h"

namespace ptx {

struct PlanRecorder {
  Plan plan;
};

// The recorder of the calling thread's build, or null.
inline PlanRecorder* plan_recorder() {
  chemistry_state::Build* build = chemistry_state::st().build;
  return build != nullptr ? build->recorder : nullptr;
}

}  // namespace ptx
