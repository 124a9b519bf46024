// Internal to the library: the near name a "did you mean" offers for a name that is not there.
#pragma once

#include <string>
#include <vector>

namespace ptx {

// The one of names nearest to name: one with the same letters in another case, else the first
// one or two edits away (a letter added, dropped, changed, or two neighbours swapped; one edit
// for a name of two or three letters, none for a shorter one); empty when none is near.
std::string near_name(const std::string& name, const std::vector<std::string>& names);

}  // namespace ptx
