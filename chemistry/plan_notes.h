// Internal to the library: the notes of a plan, what applying a selection does that the user
// may not have meant. Each note is a finding of severity kWarning with its code.
#pragma once

#include "chemistry/chemistry.h"
#include "chemistry/configuration_data.h"

namespace ptx {

// Adds the notes of plan (recorded by the build) over configuration to plan->findings.
void add_plan_notes(const ConfigurationData& configuration, Plan* plan);

}  // namespace ptx
