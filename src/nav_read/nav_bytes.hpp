// SPDX-License-Identifier: MIT
// The bytes of one navigation packet, copied out of the caller's buffer.
//
// A packet has a fixed layout, so the decoders copy the bytes they decode
// through a Cursor (once: the caller guarantees the buffer holds them) and
// then read each field at its offset in the layout. Every read is checked
// against the copy: one outside it gives 0 (a copy, zeros). The offsets
// the decoders use are constants or loops over fixed tables, so the
// compiler folds the checks away; reading fixed offsets of a local copy
// costs a fraction of one checked sequential read per field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/cursor.hpp"

namespace zuru::nav {

template <size_t N> class PacketBytes {
public:
  explicit PacketBytes(const uint8_t *buffer) { Cursor(buffer, N).bytes(b_, N); }

  // True when n bytes at offset o lie inside the packet.
  static constexpr bool holds(size_t o, size_t n) { return o <= N && n <= N - o; }

  uint8_t u8(size_t o) const { return holds(o, 1) ? b_[o] : 0; }
  uint16_t be16(size_t o) const {
    if (!holds(o, 2))
      return 0;
    return static_cast<uint16_t>(b_[o] << 8 | b_[o + 1]);
  }
  uint32_t be32(size_t o) const {
    if (!holds(o, 4))
      return 0;
    return static_cast<uint32_t>(b_[o]) << 24 | static_cast<uint32_t>(b_[o + 1]) << 16 |
           static_cast<uint32_t>(b_[o + 2]) << 8 | static_cast<uint32_t>(b_[o + 3]);
  }
  // Copies n bytes from offset o, kept in disc order.
  void copy(size_t o, uint8_t *out, size_t n) const {
    if (holds(o, n))
      std::memcpy(out, b_ + o, n);
    else
      std::memset(out, 0, n);
  }

private:
  uint8_t b_[N];
};

} // namespace zuru::nav
