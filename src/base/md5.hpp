// SPDX-License-Identifier: MIT
// MD5 message digest (RFC 1321), used for the disc identifier.
//
// Plain portable code: the 64-byte blocks are read byte by byte into
// little-endian words, so the result does not depend on the host's byte
// order or alignment rules.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zuru {

struct Md5 {
  uint32_t state[4];   // A, B, C, D
  uint64_t length;     // bytes fed so far
  uint8_t pending[64]; // the incomplete block, length % 64 bytes of it used
};

void md5_init(Md5 *ctx);
void md5_update(Md5 *ctx, const void *data, size_t size);
// Pads, appends the bit length and writes the 16-byte digest in the
// standard order (A, B, C, D, each low byte first).
void md5_final(Md5 *ctx, uint8_t digest[16]);

// One-shot digest of a buffer.
void md5(const void *data, size_t size, uint8_t digest[16]);

} // namespace zuru
