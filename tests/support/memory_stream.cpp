// SPDX-License-Identifier: MIT
#include "support/memory_stream.hpp"

#include <algorithm>
#include <cstring>

namespace zuru_test {

namespace {
// Serves seeks and reads from a byte vector through C callbacks, with failures on demand. The
// constructor hooks the three functions here into the callback tables, and each gets its
// MemoryStream back through the private pointer. A seek sets pos; a read copies from there and
// moves it on. A call that fails is still counted but leaves pos where it was.
int seek_cb(void *priv, uint64_t pos) {
  auto *s = static_cast<MemoryStream *>(priv);
  ++s->seeks;
  if (pos > s->image.size())
    return -1;
  s->pos = pos;
  return 0;
}

int read_cb(void *priv, void *buf, int size) {
  auto *s = static_cast<MemoryStream *>(priv);
  ++s->reads;
  if (size < 0)
    return -1;
  uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(size), s->image.size() - s->pos);
  if (s->max_chunk > 0)
    n = std::min<uint64_t>(n, static_cast<uint64_t>(s->max_chunk));
  // Without this return, pos + n - 1 below would wrap round for an empty read at pos 0.
  if (n == 0)
    return 0;
  // Bad blocks are checked first, so a read that hits one takes nothing off a flaky count.
  for (uint64_t b = s->pos / 2048; b <= (s->pos + n - 1) / 2048; ++b)
    if (s->bad_blocks.count(b))
      return -1;
  for (uint64_t b = s->pos / 2048; b <= (s->pos + n - 1) / 2048; ++b) {
    auto it = s->flaky_blocks.find(b);
    if (it != s->flaky_blocks.end() && it->second > 0) {
      --it->second;
      return -1;
    }
  }
  std::memcpy(buf, s->image.data() + s->pos, n);
  // Count each block whose last byte was delivered by this call.
  for (uint64_t end = s->pos + n, b = s->pos / 2048; b < s->block_reads.size(); ++b) {
    // With pos 1000 and n 3000, block 0 (last byte 2047) is counted; block 1 (last byte 4095) has
    // to wait for the read that completes it.
    uint64_t last = b * 2048 + 2047;
    if (last >= end)
      break;
    if (last >= s->pos)
      ++s->block_reads[b];
  }
  s->pos += n;
  return static_cast<int>(n);
}
void forward_log(void *priv, dvd_log_level_t level, const char *format, va_list args) {
  static_cast<MemoryStream *>(priv)->log.add(level, format, args);
}
} // namespace

MemoryStream::MemoryStream(std::vector<uint8_t> img) : image(std::move(img)) {
  cb_.seek = seek_cb;
  cb_.read = read_cb;
  log_cb_.log_fn = forward_log;
  block_reads.assign((image.size() + 2047) / 2048, 0);
}

uint64_t MemoryStream::total_block_reads() const {
  uint64_t n = 0;
  for (auto c : block_reads)
    n += c;
  return n;
}

void MemoryStream::reset_counts() {
  seeks = reads = 0;
  std::fill(block_reads.begin(), block_reads.end(), 0);
}

} // namespace zuru_test
