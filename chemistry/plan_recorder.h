// Internal to the library: the plan of a value build, written by the setup steps as they run.
// The process build has no recorder; each hook then does nothing.
#pragma once

#include <string>

#include "chemistry/chemistry.h"
#include "chemistry/state.h"

namespace ptx {

struct PlanRecorder {
  Plan plan;
  // The place in its list of the name the setup applies next (set by the setup's loops).
  int position = -1;

  // A new entry of plan.applied for the modification the setup applies now; its index.
  int begin_application(const std::string& modification, bool variable) {
    Application application;
    application.modification = modification;
    application.variable = variable;
    application.position = position;
    plan.applied.push_back(application);
    return static_cast<int>(plan.applied.size()) - 1;
  }
};

// The recorder of the calling thread's build, or null.
inline PlanRecorder* plan_recorder() {
  chemistry_state::Build* build = chemistry_state::st().build;
  return build != nullptr ? build->recorder : nullptr;
}

}  // namespace ptx
