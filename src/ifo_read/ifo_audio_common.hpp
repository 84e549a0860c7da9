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

// True when `count` records of `size` bytes starting at byte `start` of the
// file lie inside it. Counts from the disc are checked with this before
// anything is allocated for them, so a hostile count costs nothing; the
// arithmetic is 64-bit and cannot wrap for the 16-bit counts and 32-bit
// offsets of these tables.
inline bool fits_in_file(uint64_t file_size, uint64_t start, uint64_t count, uint64_t size) {
  return start <= file_size && count <= (file_size - start) / (size == 0 ? 1 : size);
}

} // namespace zuru::ifo
