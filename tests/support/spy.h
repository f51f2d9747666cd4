// Stands between the stubs and the loader's exported functions, as any application may.
#pragma once

#include <string>
#include <vector>

using Strings = std::vector<std::string>;

namespace spy {

// What this thread has asked of the loader since it last looked: "lock", the name to load,
// "unlock", "layer?" for the interface layer, and "exit".
Strings take_events();

// The events of resolving each of the names in turn.
Strings resolutions(const Strings& names);

}  // namespace spy
