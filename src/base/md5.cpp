// SPDX-License-Identifier: MIT
// MD5 message digest after RFC 1321: four rounds of sixteen steps over each
// 64-byte block, with the sine-derived constants T[i] and the per-round
// rotation amounts of the RFC. The message is padded with a 0x80 byte,
// zeros up to 56 bytes modulo 64, and its length in bits as a 64-bit
// little-endian number.
#include "base/md5.hpp"

#include <cstring>

namespace zuru {

namespace {

// Digests a message either in steps, with an init, updates and one final call on a context the
// caller holds, or in one call that runs the same three on a local context. Updates cut the input
// into 64-byte blocks: an incomplete block waits in the context, and full ones go through
// transform, which folds them into the four state words. The final call sends padding and length
// through the same update path, then stores the state as the digest. A context must be initialised
// again before it serves another message.
inline uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more shifted by 24
// would reach the sign bit. Bytes 01 02 03 04 give 0x04030201.
inline uint32_t load_le32(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline void store_le32(uint8_t *p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// The auxiliary functions F, G, H, I of the RFC (F and G in forms that need
// one operation fewer and give the same values).
inline uint32_t f(uint32_t x, uint32_t y, uint32_t z) { return z ^ (x & (y ^ z)); }
// Takes the bit of x where z has a 1 and the bit of y where z has a 0.
inline uint32_t g(uint32_t x, uint32_t y, uint32_t z) { return y ^ (z & (x ^ y)); }
inline uint32_t h(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t i(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

// One step: a becomes b + rotl(a + fn(b, c, d) + xk + t, s), with sums wrapping modulo 2^32.
// Callers rotate the argument order instead of moving values, so the word just written is the next
// step's b.
#define MD5_STEP(fn, a, b, c, d, xk, s, t)                                                         \
  do {                                                                                             \
    (a) += fn((b), (c), (d)) + (xk) + static_cast<uint32_t>(t);                                    \
    (a) = rotl((a), (s)) + (b);                                                                    \
  } while (0)

// Runs the compression function over `blocks` consecutive 64-byte blocks.
void transform(uint32_t state[4], const uint8_t *data, size_t blocks) {
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (; blocks != 0; --blocks, data += 64) {
    uint32_t x[16];
    for (int k = 0; k < 16; ++k)
      x[k] = load_le32(data + size_t{4} * k);
    // Kept because the 64 steps overwrite all four words and the sums after round 4 need the
    // values from before this block.
    const uint32_t aa = a, bb = b, cc = c, dd = d;

    // Round 1.
    MD5_STEP(f, a, b, c, d, x[0], 7, 0xd76aa478);
    MD5_STEP(f, d, a, b, c, x[1], 12, 0xe8c7b756);
    MD5_STEP(f, c, d, a, b, x[2], 17, 0x242070db);
    MD5_STEP(f, b, c, d, a, x[3], 22, 0xc1bdceee);
    MD5_STEP(f, a, b, c, d, x[4], 7, 0xf57c0faf);
    MD5_STEP(f, d, a, b, c, x[5], 12, 0x4787c62a);
    MD5_STEP(f, c, d, a, b, x[6], 17, 0xa8304613);
    MD5_STEP(f, b, c, d, a, x[7], 22, 0xfd469501);
    MD5_STEP(f, a, b, c, d, x[8], 7, 0x698098d8);
    MD5_STEP(f, d, a, b, c, x[9], 12, 0x8b44f7af);
    MD5_STEP(f, c, d, a, b, x[10], 17, 0xffff5bb1);
    MD5_STEP(f, b, c, d, a, x[11], 22, 0x895cd7be);
    MD5_STEP(f, a, b, c, d, x[12], 7, 0x6b901122);
    MD5_STEP(f, d, a, b, c, x[13], 12, 0xfd987193);
    MD5_STEP(f, c, d, a, b, x[14], 17, 0xa679438e);
    MD5_STEP(f, b, c, d, a, x[15], 22, 0x49b40821);

    // Round 2.
    MD5_STEP(g, a, b, c, d, x[1], 5, 0xf61e2562);
    // The word index starts at 1 and moves on by 5 modulo 16: 1, 6, 11, 0, and so on.
    MD5_STEP(g, d, a, b, c, x[6], 9, 0xc040b340);
    MD5_STEP(g, c, d, a, b, x[11], 14, 0x265e5a51);
    MD5_STEP(g, b, c, d, a, x[0], 20, 0xe9b6c7aa);
    MD5_STEP(g, a, b, c, d, x[5], 5, 0xd62f105d);
    MD5_STEP(g, d, a, b, c, x[10], 9, 0x02441453);
    MD5_STEP(g, c, d, a, b, x[15], 14, 0xd8a1e681);
    MD5_STEP(g, b, c, d, a, x[4], 20, 0xe7d3fbc8);
    MD5_STEP(g, a, b, c, d, x[9], 5, 0x21e1cde6);
    MD5_STEP(g, d, a, b, c, x[14], 9, 0xc33707d6);
    MD5_STEP(g, c, d, a, b, x[3], 14, 0xf4d50d87);
    MD5_STEP(g, b, c, d, a, x[8], 20, 0x455a14ed);
    MD5_STEP(g, a, b, c, d, x[13], 5, 0xa9e3e905);
    MD5_STEP(g, d, a, b, c, x[2], 9, 0xfcefa3f8);
    MD5_STEP(g, c, d, a, b, x[7], 14, 0x676f02d9);
    MD5_STEP(g, b, c, d, a, x[12], 20, 0x8d2a4c8a);

    // Round 3.
    MD5_STEP(h, a, b, c, d, x[5], 4, 0xfffa3942);
    // Here the index starts at 5 and moves on by 3 modulo 16.
    MD5_STEP(h, d, a, b, c, x[8], 11, 0x8771f681);
    MD5_STEP(h, c, d, a, b, x[11], 16, 0x6d9d6122);
    MD5_STEP(h, b, c, d, a, x[14], 23, 0xfde5380c);
    MD5_STEP(h, a, b, c, d, x[1], 4, 0xa4beea44);
    MD5_STEP(h, d, a, b, c, x[4], 11, 0x4bdecfa9);
    MD5_STEP(h, c, d, a, b, x[7], 16, 0xf6bb4b60);
    MD5_STEP(h, b, c, d, a, x[10], 23, 0xbebfbc70);
    MD5_STEP(h, a, b, c, d, x[13], 4, 0x289b7ec6);
    MD5_STEP(h, d, a, b, c, x[0], 11, 0xeaa127fa);
    MD5_STEP(h, c, d, a, b, x[3], 16, 0xd4ef3085);
    MD5_STEP(h, b, c, d, a, x[6], 23, 0x04881d05);
    MD5_STEP(h, a, b, c, d, x[9], 4, 0xd9d4d039);
    MD5_STEP(h, d, a, b, c, x[12], 11, 0xe6db99e5);
    MD5_STEP(h, c, d, a, b, x[15], 16, 0x1fa27cf8);
    MD5_STEP(h, b, c, d, a, x[2], 23, 0xc4ac5665);

    // Round 4.
    MD5_STEP(i, a, b, c, d, x[0], 6, 0xf4292244);
    // Here the index starts at 0 and moves on by 7 modulo 16.
    MD5_STEP(i, d, a, b, c, x[7], 10, 0x432aff97);
    MD5_STEP(i, c, d, a, b, x[14], 15, 0xab9423a7);
    MD5_STEP(i, b, c, d, a, x[5], 21, 0xfc93a039);
    MD5_STEP(i, a, b, c, d, x[12], 6, 0x655b59c3);
    MD5_STEP(i, d, a, b, c, x[3], 10, 0x8f0ccc92);
    MD5_STEP(i, c, d, a, b, x[10], 15, 0xffeff47d);
    MD5_STEP(i, b, c, d, a, x[1], 21, 0x85845dd1);
    MD5_STEP(i, a, b, c, d, x[8], 6, 0x6fa87e4f);
    MD5_STEP(i, d, a, b, c, x[15], 10, 0xfe2ce6e0);
    MD5_STEP(i, c, d, a, b, x[6], 15, 0xa3014314);
    MD5_STEP(i, b, c, d, a, x[13], 21, 0x4e0811a1);
    MD5_STEP(i, a, b, c, d, x[4], 6, 0xf7537e82);
    MD5_STEP(i, d, a, b, c, x[11], 10, 0xbd3af235);
    MD5_STEP(i, c, d, a, b, x[2], 15, 0x2ad7d2bb);
    MD5_STEP(i, b, c, d, a, x[9], 21, 0xeb86d391);

    a += aa;
    b += bb;
    c += cc;
    d += dd;
  }
  state[0] = a;
  state[1] = b;
  state[2] = c;
  state[3] = d;
}

#undef MD5_STEP

} // namespace

// The pending buffer may stay uninitialised: a length of 0 says that none of it is in use.
void md5_init(Md5 *ctx) {
  ctx->state[0] = 0x67452301;
  ctx->state[1] = 0xefcdab89;
  ctx->state[2] = 0x98badcfe;
  ctx->state[3] = 0x10325476;
  ctx->length = 0;
}

void md5_update(Md5 *ctx, const void *data, size_t size) {
  if (size == 0)
    return;
  const auto *p = static_cast<const uint8_t *>(data);
  // Must be read before length grows, since it tells where the pending bytes end.
  size_t used = static_cast<size_t>(ctx->length % 64);
  ctx->length += size;
  if (used != 0) {
    // Tops up the pending block first. With 60 bytes pending and 200 arriving, 4 complete the
    // block, 192 are then hashed in place as three blocks, and the last 4 are kept.
    size_t take = 64 - used < size ? 64 - used : size;
    std::memcpy(ctx->pending + used, p, take);
    p += take;
    size -= take;
    if (used + take < 64)
      return;
    transform(ctx->state, ctx->pending, 1);
  }
  // Whole blocks straight from the caller's buffer, the rest kept.
  if (size >= 64) {
    transform(ctx->state, p, size / 64);
    p += size - size % 64;
    size %= 64;
  }
  // Nothing is pending by now, so the rest goes to the start of the buffer.
  if (size != 0)
    std::memcpy(ctx->pending, p, size);
}

void md5_final(Md5 *ctx, uint8_t digest[16]) {
  // The length in bits, taken before the padding changes it (modulo 2^64,
  // as the RFC says).
  const uint64_t bits = ctx->length * 8;
  static const uint8_t padding[64] = {0x80};
  size_t used = static_cast<size_t>(ctx->length % 64);
  // Pads to 56 modulo 64 with at least one byte, as the 0x80 is required even when the length
  // already fits. With 10 bytes used this adds 46; with 56 used it adds 64, the whole array, and
  // the length lands in a further block.
  md5_update(ctx, padding, used < 56 ? 56 - used : 120 - used);
  uint8_t tail[8];
  for (int k = 0; k < 8; ++k)
    tail[k] = static_cast<uint8_t>(bits >> (8 * k));
  // These 8 bytes fill the block exactly, so this update runs the last transform and the state is
  // complete when it is stored below.
  md5_update(ctx, tail, 8);
  for (int k = 0; k < 4; ++k)
    store_le32(digest + size_t{4} * k, ctx->state[k]);
}

void md5(const void *data, size_t size, uint8_t digest[16]) {
  Md5 ctx;
  md5_init(&ctx);
  md5_update(&ctx, data, size);
  md5_final(&ctx, digest);
}

} // namespace zuru
