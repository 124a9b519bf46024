// The notes of a plan.
#include "chemistry/plan_notes.h"

namespace ptx {

void add_plan_notes(const ConfigurationData& /*configuration*/, Plan* /*plan*/) {}

}  // namespace ptx
