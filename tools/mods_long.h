// pxchem mods --long: the definitions in detail.
#pragma once

namespace pxchem {

// Loads the configuration without modifications and prints every definition in detail: a
// table with a header, or (json) an array of objects.
void write_mods_long(bool json);

}  // namespace pxchem
