// The bytes of one navigation packet, copied out of the caller's buffer.
//
// A packet has a fixed layout, so the decoders copy the bytes they decode
// through a Cursor (once: the caller guarantees the buffer holds them) and
// then read each field at its offset in the layout. Every offset the
// decoders use is a constant or a loop over a fixed table, below N; debug
// builds assert it. Reading fixed offsets of a local copy costs a fraction
// of one checked sequential read per field.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/cursor.hpp"

namespace zuru::nav {

template <size_t N> class PacketBytes {
public:
  explicit PacketBytes(const uint8_t *buffer) { Cursor(buffer, N).bytes(b_, N); }

  uint8_t u8(size_t o) const {
    assert(o < N);
    return b_[o];
  }
  uint16_t be16(size_t o) const {
    assert(o + 2 <= N);
    return static_cast<uint16_t>(b_[o] << 8 | b_[o + 1]);
  }
  uint32_t be32(size_t o) const {
    assert(o + 4 <= N);
    return static_cast<uint32_t>(b_[o]) << 24 | static_cast<uint32_t>(b_[o + 1]) << 16 |
           static_cast<uint32_t>(b_[o + 2]) << 8 | static_cast<uint32_t>(b_[o + 3]);
  }
  // Copies n bytes from offset o, kept in disc order.
  void copy(size_t o, uint8_t *out, size_t n) const {
    assert(o + n <= N);
    std::memcpy(out, b_ + o, n);
  }

private:
  uint8_t b_[N];
};

} // namespace zuru::nav
