// SPDX-License-Identifier: MIT
#include "spu/spu_assemble.hpp"

#include <cstring>

#include "base/alloc.hpp"
#include "spu/spu_unit.hpp"

namespace zuru::spu {

Assembler::~Assembler() {
  for (Slot &s : slots_)
    mem_free(s.buffer);
}

size_t Assembler::pending(int stream, uint64_t *pts) const {
  if (stream < 0 || stream >= kStreams || !slots_[stream].open)
    return 0;
  if (pts != nullptr)
    *pts = slots_[stream].pts;
  return slots_[stream].have;
}

void Assembler::reset() {
  for (Slot &s : slots_) {
    s.open = false;
    s.have = s.want = 0;
  }
  unit_ = nullptr;
  unit_size_ = 0;
  unit_stream_ = -1;
}

// Appends what the unit still lacks; true when it is complete. A size
// field below the header completes the unit at once (the reader names
// the fault).
bool Assembler::append(Slot &s, const uint8_t *data, size_t size, Fed &fed) {
  // Until the size field is in, the limit is the room left in the buffer, so the copy cannot run
  // past it; afterwards it is what the unit still lacks. With want 100 and have 60, a fragment of
  // 50 bytes gives 40 and sets excess.
  const size_t need = s.want != 0 ? s.want - s.have : kMaxUnitSize - s.have;
  const size_t take = size < need ? size : need;
  if (take != 0)
    std::memcpy(s.buffer + s.have, data, take);
  s.have += take;
  fed.excess = take < size;
  // The size field may be split between two fragments, so it is read from the buffer once two
  // bytes have gathered, not from the fragment.
  if (s.want == 0 && s.have >= 2) {
    s.want = size_t{s.buffer[0]} << 8 | s.buffer[1];
    if (s.want < 4)
      s.want = s.have;
    if (s.have > s.want) {
      s.have = s.want; // the first fragment held more than the unit
      fed.excess = true;
    }
  }
  return s.want != 0 && s.have >= s.want;
}

Assembler::Fed Assembler::feed(int stream, const uint8_t *data, size_t size, bool has_pts,
                               uint64_t pts) {
  Fed fed;
  // The previous unit lies in a slot's buffer that this call may overwrite, so it is withdrawn
  // first, even when the stream number is then refused.
  unit_ = nullptr;
  unit_size_ = 0;
  unit_stream_ = -1;
  if (stream < 0 || stream >= kStreams)
    return fed;
  Slot &s = slots_[stream];
  if (has_pts) {
    if (s.open) {
      fed.dropped = true;
      fed.dropped_pts = s.pts;
      fed.dropped_bytes = s.have;
    }
    if (s.buffer == nullptr) {
      s.buffer = static_cast<uint8_t *>(mem_alloc(kMaxUnitSize));
      if (s.buffer == nullptr) {
        s.open = false;
        fed.no_memory = true;
        return fed;
      }
    }
    s.open = true;
    s.have = s.want = 0;
    s.pts = pts;
  } else if (!s.open) {
    fed.orphan = size != 0;
    return fed;
  }
  if (!append(s, data, size, fed))
    return fed;
  // Closing the slot makes a later fragment without a PTS an orphan; the buffer keeps its bytes
  // for unit().
  s.open = false;
  fed.complete = true;
  unit_ = s.buffer;
  unit_size_ = s.have;
  unit_pts_ = s.pts;
  unit_stream_ = stream;
  return fed;
}

} // namespace zuru::spu
