// SPDX-License-Identifier: MIT
// Reassembly of sub-picture units from the packets of their streams.
//
// A unit travels in one or more private stream 1 packets of its
// sub-stream (0x20 + n); the first normally carries a PTS, the unit's
// time, and begins with the unit's size. Packets of other streams may lie
// between the fragments. The assembler collects each stream's fragments
// until the size is reached; a fragment with a PTS that arrives while a
// unit is still incomplete drops the incomplete one (it was cut short on
// the disc) and starts anew, and a fragment without a PTS while no unit
// is open is dropped as an orphan. Memory: one 64 KiB buffer per stream
// that carries units, allocated when its first unit starts, whatever the
// title's length.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zuru::spu {

constexpr int kStreams = 32;

class Assembler {
public:
  Assembler() = default;
  Assembler(const Assembler &) = delete;
  Assembler &operator=(const Assembler &) = delete;
  ~Assembler();

  struct Fed {
    bool complete = false;  // unit() holds a whole unit of this stream
    bool dropped = false;   // an incomplete unit was dropped (dropped_pts, dropped_bytes)
    bool orphan = false;    // the fragment continued no unit and was dropped
    bool excess = false;    // the fragment held bytes past the unit's size (ignored)
    bool no_memory = false; // the stream's buffer could not be allocated
    uint64_t dropped_pts = 0;
    size_t dropped_bytes = 0;
  };

  // One fragment of stream `stream` (0-31): the packet's payload after its
  // sub-stream byte. The completed unit stays valid until the next call.
  Fed feed(int stream, const uint8_t *data, size_t size, bool has_pts, uint64_t pts);

  const uint8_t *unit() const { return unit_; }
  size_t unit_size() const { return unit_size_; }
  uint64_t unit_pts() const { return unit_pts_; }
  int unit_stream() const { return unit_stream_; }

  // Bytes of an incomplete unit still open in a stream (at the title's
  // end: a unit cut short), and its PTS.
  size_t pending(int stream, uint64_t *pts = nullptr) const;
  // Forgets every open unit (the buffers are kept).
  void reset();

private:
  struct Slot {
    uint8_t *buffer = nullptr;
    size_t have = 0;
    size_t want = 0; // 0 until the size field is in
    uint64_t pts = 0;
    bool open = false;
  };
  bool append(Slot &s, const uint8_t *data, size_t size, Fed &fed);
  Slot slots_[kStreams];
  const uint8_t *unit_ = nullptr;
  size_t unit_size_ = 0;
  uint64_t unit_pts_ = 0;
  int unit_stream_ = -1;
};

} // namespace zuru::spu
