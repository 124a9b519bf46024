// Internal to the library: the process build tells the default chemistry what it was given and
// when it has returned.
#pragma once

namespace ptx {

// At the start of the process build, with the load's lists and the settings in force.
void note_process_build_started(const char* const* fixed, int fixed_count,
                                const char* const* variable, int variable_count);
// When the process build returns: the snapshot that default_chemistry gives is taken here.
void note_process_build_finished();

}  // namespace ptx
