// Internal to the library: the refusals and notes of a plan, where applying a selection does
// something other than what the user plainly asked for.
#pragma once

#include "chemistry/chemistry.h"
#include "chemistry/configuration_data.h"

namespace ptx {

// Adds to plan->findings, after what the build put there, the refusals of plan->selection
// (severity kRefusal: selection_refusals', a name no definition of configuration has, a variable
// name the gate keeps out) and then the notes (kWarning) of what the build recorded, in the
// order the setup met them: the fixed modifications' sites, the residues each changes, the
// fixed ones that meet on one place, then the variable ones. After a stop, both are those of what the plan recorded.
void add_plan_notes(const ConfigurationData& configuration, Plan* plan);

}  // namespace ptx
