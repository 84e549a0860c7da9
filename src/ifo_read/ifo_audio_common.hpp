// SPDX-License-Identifier: MIT
// Helpers shared by the DVD-Audio table readers (ifo_audio_*.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "zurudovoru/ifo_types.h"

namespace zuru::ifo {

// The DVD-Audio readers work on a handle that is DVD-Audio or not yet
// identified (the identifying readers run before ifo_format is set). A
// DVD-Video handle, or one without a file, is refused: one format's bytes
// are never read as the other's tables.
inline bool audio_handle(const ifo_info_t *ifo) {
  return ifo != nullptr && ifo->file != nullptr &&
         (ifo->ifo_format == IFO_FORMAT_UNKNOWN || ifo->ifo_format == IFO_FORMAT_AUDIO);
}

} // namespace zuru::ifo
