// SPDX-License-Identifier: MIT
// The bundled sample disc, the inspector's disc when none is given.
#pragma once

#include <string>

namespace inspector {

// The sample's path, found from the running executable's own place (the
// install keeps the sample at a fixed place relative to the executable), or
// empty when it is not there.
std::string sample_disc();

// The reason sample_disc() came back empty, for the one-line message.
std::string no_sample_disc_reason();

} // namespace inspector
